/*
 * Carries an error text both as a QString and as UTF-8 bytes.
 */
#include "file_browser/ZuDBException.h"

namespace file_browser {

ZuDBException::ZuDBException(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

ZuDBException::ZuDBException(const ZuDBException &other) = default;
ZuDBException &ZuDBException::operator=(const ZuDBException &other) = default;
ZuDBException::~ZuDBException() = default;

const char *ZuDBException::what() const noexcept
{
    // Points into m_utf8, so it is valid only while this exception lives; a temporary conversion
    // here would dangle.
    return m_utf8.constData();
}

const QString &ZuDBException::message() const
{
    return m_message;
}

} // namespace file_browser
