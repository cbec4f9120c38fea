#pragma once

#include "zufiletransfer_global.h"

#include <exception>
#include <string>

namespace zuft {

// Thrown by the Ice file client when a call fails for any Ice reason. The message is UTF-8;
// what() returns it as well.
class ZUFILETRANSFER_EXPORT ZuFTException : public std::exception
{
public:
    explicit ZuFTException(std::string message);
    ZuFTException(const ZuFTException &) = default;
    ZuFTException &operator=(const ZuFTException &) = default;
    ~ZuFTException() override;

    const std::string &Message() const;
    const char *what() const noexcept override;

private:
    std::string _message;
};

} // namespace zuft
