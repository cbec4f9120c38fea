#pragma once

#include <QHash>
#include <QStringList>
#include <QTcpServer>

namespace zutest {

// An HTTP server on 127.0.0.1 (port 0) that notes the path of every request it receives and
// answers 404, or the content given for the path: shows whether a screen fetched something from
// the network.
class ZuRequestProbe : public QObject
{
    Q_OBJECT

public:
    ZuRequestProbe();
    ~ZuRequestProbe() override;

    bool isListening() const { return m_server.isListening(); }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QStringList paths() const { return m_paths; }
    // From now on a request of path is answered 200 with this content.
    void answer(const QString &path, const QByteArray &contentType, const QByteArray &content);

private:
    void accept();

    QTcpServer m_server;
    QStringList m_paths;
    QHash<QString, QByteArray> m_answers; // path: the whole answer
};

} // namespace zutest
