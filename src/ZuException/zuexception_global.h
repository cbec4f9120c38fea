/*
 * Exports the marked symbols while ZUEXCEPTION_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUEXCEPTION_LIBRARY)
#  define ZUEXCEPTION_EXPORT Q_DECL_EXPORT
#else
#  define ZUEXCEPTION_EXPORT Q_DECL_IMPORT
#endif
