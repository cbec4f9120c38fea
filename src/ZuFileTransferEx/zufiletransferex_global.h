/*
 * Exports marked classes when ZUFILETRANSFEREX_LIBRARY is defined, and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ZUFILETRANSFEREX_LIBRARY)
#  define ZUFILETRANSFEREX_EXPORT Q_DECL_EXPORT
#else
#  define ZUFILETRANSFEREX_EXPORT Q_DECL_IMPORT
#endif
