#pragma once

#include <QStringList>
#include <QTcpServer>

namespace zutest {

// An HTTP server on 127.0.0.1 (port 0) that only notes the path of every request it receives and
// answers 404: shows whether a screen fetched something from the network.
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

private:
    void accept();

    QTcpServer m_server;
    QStringList m_paths;
};

} // namespace zutest
