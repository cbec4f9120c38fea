#include "ZuIniText.h"

#include "ZuLog.h"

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

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What in a value, as it stands in the file (continued lines joined by their line ends), makes
// the reader take it otherwise than written, for causes a user may not mean.
struct ValueTrouble
{
    bool escape = false;  // a "\" that begins an escape other than "\\", "\"" and "\x" with hex digits
    bool joined = false;  // a "\" at the end of a line: the next line belongs to the value
    bool comment = false; // a ";" outside double quotes right after a character of the value: the
                          // rest of the line is a comment (one after a space, a tab or the double
                          // quote that ends a quoted value is the comment its writer meant)
    bool cut = false;     // a lone CR outside double quotes: the reader ends the line there

    bool Any() const { return escape || joined || comment || cut; }
};

ValueTrouble TroubleOf(const QByteArray &written)
{
    ValueTrouble trouble;
    bool quoted = false;
    int closed = -1; // where the last quoted part ended
    for (int i = 0; i < written.size(); ++i) {
        const char c = written.at(i);
        if (c == '"') {
            quoted = !quoted;
            if (!quoted)
                closed = i;
        } else if (c == ';' && !quoted) {
            const char before = i > 0 ? written.at(i - 1) : ' ';
            trouble.comment = before != ' ' && before != '\t' && before != '\n' && closed != i - 1;
            // The comment ends at a lone CR too, and what follows is read as lines of its own.
            trouble.cut = written.indexOf('\r', i) >= 0;
            return trouble;
        } else if (c == '\r' && !quoted) {
            trouble.cut = true;
            return trouble;
        } else if (c == '\\') {
            const char next = i + 1 < written.size() ? written.at(i + 1) : '\n';
            if (next == '\\' || next == '"') {
                ++i;
            } else if (next == 'x' && i + 2 < written.size() && IsHexDigit(written.at(i + 2))) {
                i += 2;
                while (i + 1 < written.size() && IsHexDigit(written.at(i + 1)))
                    ++i;
            } else if (next == '\n') {
                trouble.joined = true;
                ++i;
            } else {
                trouble.escape = true;
                ++i;
            }
        }
    }
    return trouble;
}

// A text for a log line: at most 120 characters, line ends shown as "\n".
QString Shown(QString text)
{
    const int most = 120;
    if (text.size() > most)
        text = text.left(most) + QStringLiteral("…");
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

// Whether a line ends in an odd run of backslashes, which carries the value on to the next line.
bool Continues(const QByteArray &line)
{
    int run = 0;
    for (int k = line.size() - 1; k >= 0 && line.at(k) == '\\'; --k)
        ++run;
    return run % 2 == 1;
}

// A line as the reader takes it: it ends a line at "\n", "\r\n" or a lone "\r".
struct ReaderLine
{
    QByteArray text;
    // In a file whose lines end with "\n" (or "\r\n"), a lone "\r" is no line end its writer
    // meant: what it cuts off this line, up to the line's end, when that is more than spaces.
    QByteArray cutOff;
    // The line as its writer wrote it (counted from 0) that this one is, or is a piece of.
    int written = 0;
};

QList<ReaderLine> ReaderLines(const QByteArray &text)
{
    QList<ReaderLine> lines;
    if (!text.contains('\n')) {
        // Lone "\r" line ends throughout (or a single line).
        const QList<QByteArray> pieces = text.split('\r');
        for (const QByteArray &piece : pieces)
            lines.append({piece, QByteArray(), lines.size()});
        return lines;
    }
    const QList<QByteArray> written = text.split('\n');
    for (int n = 0; n < written.size(); ++n) {
        QByteArray line = written.at(n);
        if (line.endsWith('\r'))
            line.chop(1);
        int start = 0;
        for (int end = line.indexOf('\r'); end >= 0; end = line.indexOf('\r', start)) {
            QByteArray rest = line.mid(end + 1);
            if (rest.trimmed().isEmpty())
                rest.clear();
            lines.append({line.mid(start, end - start), rest, n});
            start = end + 1;
        }
        lines.append({line.mid(start), QByteArray(), n});
    }
    return lines;
}

// Every key of the ini text (named as QSettings names it) whose value as written has a
// ValueTrouble, with that value; a key written twice counts by its last line, but for a value cut
// by a lone CR: the rest of its line, which the reader takes as lines of their own, may set the
// key again, and the cut value keeps its trouble (the key reads as that rest sets it, not as the
// line was written).
QHash<QString, QByteArray> TroubledValues(const QByteArray &text)
{
    QHash<QString, QByteArray> troubled;
    QHash<QString, int> cutIn; // the written line in which a key's value was cut
    const QList<ReaderLine> lines = ReaderLines(text);
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines.at(i).text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';'))
            continue;
        if (trimmed.startsWith('[')) {
            const int end = trimmed.indexOf(']');
            section = QString::fromUtf8(trimmed.mid(1, end < 0 ? -1 : end - 1)).trimmed();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const int equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = QString::fromUtf8(trimmed.left(equals)).trimmed();
        const int writtenLine = lines.at(i).written;
        QByteArray written = trimmed.mid(equals + 1).trimmed();
        while (Continues(written) && i + 1 < lines.size())
            written += '\n' + lines.at(++i).text.trimmed();
        // The rest of the line as it stands in the file; the reader takes it as lines of its own.
        const bool cut = !lines.at(i).cutOff.isEmpty();
        if (cut)
            written += '\r' + lines.at(i).cutOff.trimmed();
        const QString name = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        if (cutIn.value(name, -1) == writtenLine)
            continue;
        cutIn.remove(name);
        const ValueTrouble trouble = TroubleOf(written);
        if (trouble.Any())
            troubled.insert(name, written);
        else
            troubled.remove(name);
        if (trouble.cut)
            cutIn.insert(name, lines.at(i).written);
    }
    return troubled;
}

QString ChangeNote(const QString &key, const QByteArray &written, const QString &read)
{
    const ValueTrouble trouble = TroubleOf(written);
    QStringList how;
    if (trouble.joined)
        how << QStringLiteral("a \\ at the end of a line joins the next line to the value");
    if (trouble.escape || trouble.joined)
        how << QStringLiteral("a \\ begins an escape: write \\\\ for each \\");
    if (trouble.comment)
        how << QStringLiteral("a ; outside double quotes begins a comment: put the value in double quotes");
    if (trouble.cut)
        how << QStringLiteral("a lone CR (carriage return) ends the line, and what follows it is not part of "
                              "the value: take the CR out, or write \\r for one in the value");
    return QStringLiteral("%1 is read as \"%2\", not as written (%3): %4")
        .arg(key, Shown(read), Shown(QString::fromUtf8(written)), how.join(QLatin1String("; ")));
}

} // namespace

ZuIniText::ZuIniText(const QString &path, const QString &temporaryFolder)
    : m_path(path)
{
    const QFileInfo file(path);
    m_exists = file.exists();
    QSettings::Status status = QSettings::NoError;
    QHash<QString, QVariant> values = ReadAll(path, &status);
    // A line the reader cannot take (a format error) leaves the others read: only a file that
    // cannot be opened is unreadable.
    m_readable = m_exists && file.isFile() && file.isReadable() && status != QSettings::AccessError;

    QByteArray text;
    QFile original(path);
    const bool opened = original.open(QIODevice::ReadOnly);
    if (opened)
        text = original.readAll();

    QStringList split;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (IsList(it.value()))
            split << it.key();
    }
    if (!split.isEmpty()) {
        // The same file once more, with its commas as escapes, read by the same reader: only the
        // values it split are taken from this copy.
        QTemporaryFile copy(temporaryFolder + QStringLiteral("/ZuIniText.XXXXXX"));
        if (!opened) {
            m_problem = original.errorString();
        } else if (!copy.open()) {
            m_problem = QStringLiteral("no temporary copy: ") + copy.errorString();
        } else {
            const QByteArray escaped = WithCommasEscaped(text);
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

    const QHash<QString, QByteArray> troubled = TroubledValues(text);
    QStringList keys;
    for (auto it = troubled.cbegin(); it != troubled.cend(); ++it) {
        if (m_values.contains(it.key()))
            keys << it.key();
    }
    keys.sort();
    for (const QString &key : qAsConst(keys)) {
        if (m_changed.size() == MostChangedNotes) {
            m_changed << QStringLiteral("%1 more values read otherwise than written").arg(keys.size() - MostChangedNotes);
            break;
        }
        m_changed << ChangeNote(key, troubled.value(key), m_values.value(key));
    }
}

void ZuIniText::LogTrouble() const
{
    const QByteArray file = QFileInfo(m_path).absoluteFilePath().toUtf8();
    for (const QString &note : m_changed)
        ZU_LOG(zulog::KindError, "%s: %s", file.constData(), note.toUtf8().constData());
    if (!m_problem.isEmpty())
        ZU_LOG(zulog::KindError, "a value of %s holding a comma could not be read whole (%s): its parts are "
               "joined by commas, without the spaces around them", file.constData(), m_problem.toUtf8().constData());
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
