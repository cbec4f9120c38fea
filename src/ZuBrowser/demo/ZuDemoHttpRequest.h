#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// One HTTP/1.x request as the demo's services and the tests' web server take it: its head (method,
// target, headers) and a body of Content-Length bytes.
struct ZuDemoHttpRequest
{
    // What the bytes received so far hold: a whole request, not yet one, or something that is no
    // request of ours (a head over 16 KiB, a body over 1 MiB, a malformed head).
    enum class Parse { Complete, Incomplete, Refused };

    QByteArray method;
    // The path with its query, as sent.
    QByteArray target;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray path() const;
    // The query value of key as a form sends it ("+" for a space, percent-encoded UTF-8); empty
    // when absent.
    QString query(const QString &key) const;

    // Reads the request at the start of data into request; with Complete, consumed (when given)
    // tells how many bytes it took.
    static Parse parse(const QByteArray &data, ZuDemoHttpRequest *request, int *consumed = nullptr);
    // The reason phrase of a status line.
    static QByteArray reasonPhrase(int status);
};
