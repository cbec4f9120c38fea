#pragma once

#include "zuice_global.h"
#include "ZuException.h"

#include <string>

namespace zuice {

// The exception of the Ice session base. The bases throw it as "服务器问题：" followed by the Ice
// exception's text; libraries built on them throw it with their own messages.
class ZUICE_EXPORT ZuIceException : public ZuException
{
public:
    explicit ZuIceException(const QString &message);
    // The message read as UTF-8.
    explicit ZuIceException(const std::string &message);
    ZuIceException(const ZuIceException &other);
    ZuIceException &operator=(const ZuIceException &other);
    ~ZuIceException() override;
};

} // namespace zuice
