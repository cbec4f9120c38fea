#pragma once

#include "IFileTransListener.h"

#include <functional>
#include <utility>

namespace zuft {

// The function a FileTransListenerT usually forwards to.
using FileTransFunction =
    std::function<void(std::shared_ptr<File>, std::int64_t, std::int64_t, bool, bool)>;

// A listener that forwards each report to a function object F taking (file, total, done,
// finished, failed); it keeps its own copy of the function.
template<class F = FileTransFunction>
class FileTransListenerT : public IFileTransListener
{
public:
    explicit FileTransListenerT(F function) : _function(std::move(function)) {}

    void OnFileTransfer(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                        bool finished, bool failed) override
    {
        _function(std::move(file), total, done, finished, failed);
    }

private:
    F _function;
};

} // namespace zuft
