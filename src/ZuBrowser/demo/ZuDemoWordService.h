#pragma once

#include "ZuDemoHttpServer.h"

#include <QHash>
#include <QString>

// The demo's word service for the browser's word tool: the translation API it asks, served on
// loopback from the demo dictionary (Japanese texts and their Chinese translations). It answers
// GET <Path>?client_id=..&q=..&from=..&to=.. as the tool expects: a JSON object with "from",
// "to" and "trans_result", one {"src", "dst"} per line of q. It translates Japanese into
// Chinese ("to" zh, "from" auto or jp) and Chinese into Japanese ("to" jp, "from" auto or zh);
// a line the dictionary does not hold, or another pair of languages, gives a non-zero "errorCode"
// with an "error_msg". Any key is accepted.
class ZuDemoWordService
{
public:
    static const char Path[];

    explicit ZuDemoWordService(const QHash<QString, QString> &japaneseToChinese);

    bool listen(const QHostAddress &address, quint16 port) { return m_server.listen(address, port); }
    quint16 port() const { return m_server.port(); }
    QString errorString() const { return m_server.errorString(); }

    // The service's JSON answer for the query values q, from and to.
    QByteArray answer(const QString &q, const QString &from, const QString &to) const;

private:
    ZuDemoHttpServer::Reply handle(const ZuDemoHttpServer::Request &request) const;

    const QHash<QString, QString> m_toChinese;
    const QHash<QString, QString> m_toJapanese;
    // Last: its thread ends before the dictionaries go.
    ZuDemoHttpServer m_server;
};
