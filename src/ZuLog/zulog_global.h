/*
 * Exports the marked classes when ZULOG_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZULOG_LIBRARY)
#  define ZULOG_EXPORT Q_DECL_EXPORT
#else
#  define ZULOG_EXPORT Q_DECL_IMPORT
#endif
