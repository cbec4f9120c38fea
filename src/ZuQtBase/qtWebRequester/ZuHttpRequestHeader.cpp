/*
 * Collects a request line and fields and turns them into the bytes to send. toByteArray does no
 * checking itself, so call isSendable first, after the last change, as ZuHttpClient::request does
 * once it has set the length.
 */
#include "ZuHttpRequestHeader.h"

namespace {

bool IsUnsendable(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || !text.isValidUtf16();
}

} // namespace

ZuHttpRequestHeader::ZuHttpRequestHeader() = default;

void ZuHttpRequestHeader::setRequest(const QString &method, const QString &path, int majorVersion, int minorVersion)
{
    m_method = method;
    m_path = path;
    m_majorVersion = majorVersion;
    m_minorVersion = minorVersion;
}

void ZuHttpRequestHeader::setValue(const QString &key, const QString &value)
{
    m_fields.setValue(key, value);
}

bool ZuHttpRequestHeader::hasKey(const QString &key) const
{
    return m_fields.hasKey(key);
}

QString ZuHttpRequestHeader::value(const QString &key) const
{
    return m_fields.value(key);
}

void ZuHttpRequestHeader::setContentType(const QString &type)
{
    setValue(QStringLiteral("Content-Type"), type);
}

void ZuHttpRequestHeader::setContentLength(qint64 length)
{
    // Goes through setValue, so a second call replaces the length instead of adding another field.
    setValue(QStringLiteral("Content-Length"), QString::number(length));
}

QString ZuHttpRequestHeader::method() const
{
    return m_method;
}

QString ZuHttpRequestHeader::path() const
{
    return m_path;
}

bool ZuHttpRequestHeader::isSendable() const
{
    if (m_method.isEmpty() || IsUnsendable(m_method) || IsUnsendable(m_path))
        return false;
    for (const QPair<QString, QString> &field : m_fields.values()) {
        // An empty key is refused too, as its line would begin with the colon.
        if (field.first.isEmpty() || IsUnsendable(field.first) || IsUnsendable(field.second))
            return false;
    }
    return true;
}

QByteArray ZuHttpRequestHeader::toByteArray() const
{
    // All four texts are filled in by one arg call, so a percent sequence in the path, such as
    // "%20", is not taken for a placeholder.
    QString text = QStringLiteral("%1 %2 HTTP/%3.%4\r\n")
                       .arg(m_method, m_path, QString::number(m_majorVersion), QString::number(m_minorVersion));
    for (const QPair<QString, QString> &field : m_fields.values())
        text += field.first + QStringLiteral(": ") + field.second + QStringLiteral("\r\n");
    // This empty line ends the header; the body follows directly.
    text += QStringLiteral("\r\n");
    return text.toUtf8();
}
