/*
 * Gives the inherited transfer its upload direction.
 */
#include "FileUploadThread.h"

namespace zuft {

void FileUploadThread::transferWith(IIODevice &client)
{
    // The source comes first, then the destination.
    Transfer(localDevice(), client);
}

} // namespace zuft
