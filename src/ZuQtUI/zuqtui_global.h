/*
 * Exports marked classes while the library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUQTUI_LIBRARY)
#  define ZUQTUI_EXPORT Q_DECL_EXPORT
#else
#  define ZUQTUI_EXPORT Q_DECL_IMPORT
#endif
