/*
 * Exports the marked symbols while ZUDEPLOYER_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUDEPLOYER_LIBRARY)
#  define ZUDEPLOYER_EXPORT Q_DECL_EXPORT
#else
#  define ZUDEPLOYER_EXPORT Q_DECL_IMPORT
#endif
