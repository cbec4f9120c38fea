#pragma once

#include "IFileTransListener.h"

#include <functional>
#include <utility>

namespace file_browser {

// A transfer listener over a function object (total, done, finished, failed).
class FileTransListenerT : public IFileTransListener
{
public:
    using Handler = std::function<void(qint64 total, qint64 done, bool finished, bool failed)>;

    explicit FileTransListenerT(Handler handler)
        : m_handler(std::move(handler))
    {
    }

    void OnFileTransfer(qint64 total, qint64 done, bool finished, bool failed) override
    {
        m_handler(total, done, finished, failed);
    }

private:
    Handler m_handler;
};

} // namespace file_browser
