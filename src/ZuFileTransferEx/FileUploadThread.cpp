#include "FileUploadThread.h"

namespace zuft {

void FileUploadThread::_TransferWith(IIODevice &client)
{
    Transfer(_Local(), client);
}

} // namespace zuft
