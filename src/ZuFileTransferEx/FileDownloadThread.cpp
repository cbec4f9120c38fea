/*
 * Makes the transfer a download: server device first, local device second.
 */
#include "FileDownloadThread.h"

namespace zuft {

void FileDownloadThread::transferWith(IIODevice &client)
{
    Transfer(client, localDevice());
}

} // namespace zuft
