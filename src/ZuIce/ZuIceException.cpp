/*
 * Builds the exception from either string type; both constructors end in the base's QString
 * message, a std::string being decoded as UTF-8 first.
 */
#include "ZuIceException.h"

namespace zuice {

ZuIceException::ZuIceException(const QString &message)
    : ZuException(message)
{
}

ZuIceException::ZuIceException(const std::string &message)
    : ZuException(QString::fromStdString(message))
{
}

ZuIceException::ZuIceException(const ZuIceException &other) = default;
ZuIceException &ZuIceException::operator=(const ZuIceException &other) = default;
ZuIceException::~ZuIceException() = default;

} // namespace zuice
