/*
 * Switches ZUICE_EXPORT between exporting and importing, depending on whether ZUICE_LIBRARY is
 * defined.
 */
#pragma once

#include <QtGlobal>

#if defined(ZUICE_LIBRARY)
#  define ZUICE_EXPORT Q_DECL_EXPORT
#else
#  define ZUICE_EXPORT Q_DECL_IMPORT
#endif
