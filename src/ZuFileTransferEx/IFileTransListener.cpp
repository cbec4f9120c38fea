/*
 * Passes the engine's reports on to the virtual OnFileTransfer with unchanged values, and defines
 * the interface's virtual destructor.
 */
#include "IFileTransListener.h"

namespace zuft {

IFileTransListener::~IFileTransListener() = default;

void IFileTransListener::OnFileTransferDummy(std::shared_ptr<File> file, std::int64_t total,
                                             std::int64_t done, bool finished, bool failed)
{
    OnFileTransfer(std::move(file), total, done, finished, failed);
}

} // namespace zuft
