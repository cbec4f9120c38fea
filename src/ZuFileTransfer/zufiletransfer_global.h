#pragma once

// The file service library links Ice and nothing of Qt, so its export macro comes from Ice's own
// configuration header.
#include <IceUtil/Config.h>

#if defined(ZUFILETRANSFER_LIBRARY)
#  define ZUFILETRANSFER_EXPORT ICE_DECLSPEC_EXPORT
#else
#  define ZUFILETRANSFER_EXPORT ICE_DECLSPEC_IMPORT
#endif
