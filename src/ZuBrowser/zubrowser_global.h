/*
 * Exports the marked symbols when ZUBROWSER_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUBROWSER_LIBRARY)
#  define ZUBROWSER_EXPORT Q_DECL_EXPORT
#else
#  define ZUBROWSER_EXPORT Q_DECL_IMPORT
#endif
