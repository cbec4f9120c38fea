#include "ZuIniText.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

namespace {

// Every key of the ini file at path with its value as QSettings reads it in UTF-8.
QHash<QString, QVariant> ReadAll(const QString &path, QSettings::Status *status)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QHash<QString, QVariant> values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys) {
        // A line without a key ("=x") is no setting.
        if (!key.isEmpty())
            values.insert(key, settings.value(key));
    }
    *status = settings.status();
    return values;
}

bool IsList(const QVariant &value)
{
    return value.type() == QVariant::StringList || value.type() == QVariant::List;
}

} // namespace

ZuIniText::ZuIniText(const QString &path, const QString &temporaryFolder)
{
    const QFileInfo file(path);
    m_exists = file.exists();
    QSettings::Status status = QSettings::NoError;
    QHash<QString, QVariant> values = ReadAll(path, &status);
    // A line the reader cannot take (a format error) leaves the others read: only a file that
    // cannot be opened is unreadable.
    m_readable = m_exists && file.isFile() && file.isReadable() && status != QSettings::AccessError;

    QStringList split;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (IsList(it.value()))
            split << it.key();
    }
    if (!split.isEmpty()) {
        // The same file once more, with its commas as escapes, read by the same reader: only the
        // values it split are taken from this copy.
        QFile original(path);
        QTemporaryFile copy(temporaryFolder + QStringLiteral("/ZuIniText.XXXXXX"));
        if (!original.open(QIODevice::ReadOnly)) {
            m_problem = original.errorString();
        } else if (!copy.open()) {
            m_problem = QStringLiteral("no temporary copy: ") + copy.errorString();
        } else {
            const QByteArray escaped = WithCommasEscaped(original.readAll());
            if (copy.write(escaped) != escaped.size() || !copy.flush()) {
                m_problem = QStringLiteral("no temporary copy: ") + copy.errorString();
            } else {
                QSettings::Status copyStatus = QSettings::NoError;
                const QHash<QString, QVariant> whole = ReadAll(copy.fileName(), &copyStatus);
                for (const QString &key : qAsConst(split)) {
                    if (whole.contains(key) && !IsList(whole.value(key)))
                        values.insert(key, whole.value(key));
                }
            }
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), IsList(it.value()) ? it.value().toStringList().join(QLatin1Char(','))
                                                     : it.value().toString());
}

QString ZuIniText::Value(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

QByteArray ZuIniText::WithCommasEscaped(const QByteArray &text)
{
    static const char hexDigits[] = "0123456789abcdef";
    QByteArray escaped;
    escaped.reserve(text.size() + text.size() / 8);
    int backslashes = 0;  // the run of backslashes right before the byte at hand
    bool hexNext = false; // the last thing written is an escape that a hex digit would extend
    for (const char c : text) {
        const uchar code = uchar(c);
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hexNext && hexDigit) {
            escaped += "\\x";
            escaped += hexDigits[code >> 4];
            escaped += hexDigits[code & 0xf];
            backslashes = 0;
            continue;
        }
        hexNext = false;
        if (c == ',' && backslashes % 2 == 0) {
            escaped += "\\x2c";
            hexNext = true;
            backslashes = 0;
            continue;
        }
        escaped += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return escaped;
}
