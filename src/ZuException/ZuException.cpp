/*
 * Keeps the message both as QString and as UTF-8 bytes, so that what() can return a pointer into a
 * member instead of a temporary.
 */
#include "ZuException.h"

ZuException::ZuException(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

ZuException::ZuException(const ZuException &other) = default;
ZuException &ZuException::operator=(const ZuException &other) = default;
ZuException::~ZuException() = default;

const char *ZuException::what() const noexcept
{
    return m_utf8.constData();
}
