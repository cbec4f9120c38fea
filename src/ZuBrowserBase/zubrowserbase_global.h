/*
 * Exports marked classes while the library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUBROWSERBASE_LIBRARY)
#  define ZUBROWSERBASE_EXPORT Q_DECL_EXPORT
#else
#  define ZUBROWSERBASE_EXPORT Q_DECL_IMPORT
#endif
