/*
 * Exports marked classes while the library is built, and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUQTBASE_LIBRARY)
#  define ZUQTBASE_EXPORT Q_DECL_EXPORT
#else
#  define ZUQTBASE_EXPORT Q_DECL_IMPORT
#endif
