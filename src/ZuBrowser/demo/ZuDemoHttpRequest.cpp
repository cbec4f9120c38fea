/*
 * Parses one HTTP request from the bytes received so far and picks the path and query values out
 * of its target. The parser keeps no state between calls: the caller appends new bytes and parses
 * again from the start until the result is no longer Incomplete. The target is stored still
 * percent-encoded, and decoding happens when a query value is asked for.
 */
#include "ZuDemoHttpRequest.h"

#include <QList>

namespace {

const int MaxHeadSize = 16 * 1024;
const int MaxBodySize = 1024 * 1024;

} // namespace

QByteArray ZuDemoHttpRequest::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QString ZuDemoHttpRequest::query(const QString &key) const
{
    const int start = target.indexOf('?');
    if (start < 0)
        return QString();
    // Splitting comes before decoding, so an encoded %26 or %3D stays part of its value. The first
    // pair with a matching name wins.
    for (const QByteArray &pair : target.mid(start + 1).split('&')) {
        const int equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(name)) == key) {
            QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            // Must precede the percent decoding, or a real plus sent as %2B would become a space
            // too.
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return QString();
}

ZuDemoHttpRequest::Parse ZuDemoHttpRequest::parse(const QByteArray &data, ZuDemoHttpRequest *request, int *consumed)
{
    const int headEnd = data.indexOf("\r\n\r\n");
    // A head without its blank line may still be growing, but not past the limit, which bounds
    // what a caller has to buffer.
    if (headEnd < 0)
        return data.size() > MaxHeadSize ? Parse::Refused : Parse::Incomplete;
    if (headEnd > MaxHeadSize)
        return Parse::Refused;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1.") || !first.at(1).startsWith('/'))
        return Parse::Refused;
    ZuDemoHttpRequest parsed;
    parsed.method = first.at(0);
    parsed.target = first.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            return Parse::Refused;
        // The trimming also takes off the carriage return left by the split at line feeds. A
        // header sent twice keeps its last value.
        parsed.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    bool ok = true;
    // A request without the header has an empty body.
    const int length = parsed.headers.value("content-length", "0").toInt(&ok);
    if (!ok || length < 0 || length > MaxBodySize)
        return Parse::Refused;
    // The 4 is the blank line's CR LF CR LF: with headEnd 50 and length 10, 64 bytes must be
    // there.
    if (data.size() < headEnd + 4 + length)
        return Parse::Incomplete;
    parsed.body = data.mid(headEnd + 4, length);
    *request = std::move(parsed);
    if (consumed)
        *consumed = headEnd + 4 + length;
    return Parse::Complete;
}

QByteArray ZuDemoHttpRequest::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
