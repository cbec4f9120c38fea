/*
 * Exports marked symbols while the library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUCONFIGURATION_LIBRARY)
#  define ZUCONFIGURATION_EXPORT Q_DECL_EXPORT
#else
#  define ZUCONFIGURATION_EXPORT Q_DECL_IMPORT
#endif
