/*
 * Keeps one Qt network error code beside the empty text handed to the base class; the constructor
 * and the copy operations set it, and GetError returns it unchanged.
 */
#include "ZuHttpIOException.h"

namespace zuft {

ZuHttpIOException::ZuHttpIOException(QNetworkReply::NetworkError error)
    : ZuIOException(QString()), _error(error)
{
}

ZuHttpIOException::ZuHttpIOException(const ZuHttpIOException &other) = default;

ZuHttpIOException &ZuHttpIOException::operator=(const ZuHttpIOException &other)
{
    // ZuIOException adds no state of its own.
    ZuException::operator=(other);
    _error = other._error;
    return *this;
}

ZuHttpIOException::~ZuHttpIOException() = default;

QNetworkReply::NetworkError ZuHttpIOException::GetError() const
{
    return _error;
}

} // namespace zuft
