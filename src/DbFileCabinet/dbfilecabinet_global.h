/*
 * Switches the export macro between building the library and using it.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(DBFILECABINET_LIBRARY)
#  define DBFILECABINET_EXPORT Q_DECL_EXPORT
#else
#  define DBFILECABINET_EXPORT Q_DECL_IMPORT
#endif
