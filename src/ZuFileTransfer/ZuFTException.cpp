/*
 * Stores the message in the exception itself, so the pointer from what() stays valid while the
 * unchanged object lives.
 */
#include "ZuFTException.h"

#include <utility>

namespace zuft {

ZuFTException::ZuFTException(std::string message) : _message(std::move(message)) {}

ZuFTException::~ZuFTException() = default;

const std::string &ZuFTException::Message() const
{
    return _message;
}

const char *ZuFTException::what() const noexcept
{
    return _message.c_str();
}

} // namespace zuft
