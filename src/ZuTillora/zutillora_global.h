/*
 * Exports the library's classes where ZUTILLORA_LIBRARY is defined, and imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(ZUTILLORA_LIBRARY)
#  define ZUTILLORA_EXPORT Q_DECL_EXPORT
#else
#  define ZUTILLORA_EXPORT Q_DECL_IMPORT
#endif
