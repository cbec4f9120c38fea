#include "FileDownloadThread.h"

namespace zuft {

void FileDownloadThread::_TransferWith(IIODevice &client)
{
    Transfer(client, _Local());
}

} // namespace zuft
