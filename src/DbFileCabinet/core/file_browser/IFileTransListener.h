#pragma once

#include "dbfilecabinet_global.h"

#include <QtGlobal>

namespace file_browser {

// The progress listener of one cabinet transfer, called on the transfer thread:
// progress (total, bytes done, false, false) after every block; finished (n, n, true, false);
// failed (0, 0, false, true). A transfer told to end reports nothing more.
class DBFILECABINET_EXPORT IFileTransListener
{
public:
    IFileTransListener();
    IFileTransListener(const IFileTransListener &) = delete;
    IFileTransListener &operator=(const IFileTransListener &) = delete;
    virtual ~IFileTransListener();

    virtual void OnFileTransfer(qint64 total, qint64 done, bool finished, bool failed) = 0;
};

} // namespace file_browser
