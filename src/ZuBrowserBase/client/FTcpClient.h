#pragma once

#include "zubrowserbase_global.h"
#include "FCommand.h"

#include <QObject>
#include <QString>

#include <memory>

class FCommandClient;
class FTcpListener;

// A named command client, made and kept by FTcpClientManger. It sends commands to one command
// server and reports the commands that come back (RecvCommand, then the listener). There are no
// acknowledgements on the wire: each command sent with a reply expected keeps the connection
// open until the application reports one handled reply with ReceivedCommand.
//
// Connection work runs in the thread that created the client (through FCommandClient);
// SendCommand and ReceivedCommand may be called from any thread.
class ZUBROWSERBASE_EXPORT FTcpClient : public QObject
{
    Q_OBJECT

public:
    // Stores the server's host (a name or a literal IPv4/IPv6 address) and port; nothing
    // connects until a command is queued. Call it from the creating thread.
    void InitTcpClient(const QString &host, int port);
    // Queues the command's frame. With needReply, one reply counts as outstanding once the
    // command has been written; it survives failed connects and reconnects until then. False,
    // and nothing queued, when the command cannot be framed (too large, or too many end markers
    // in its payload; logged).
    bool SendCommand(const FCommand &command, bool needReply);
    // One reply has been handled. Extra calls are ignored: the count never drops below 0.
    void ReceivedCommand();
    // Takes ownership of listener (null allowed), destroying the one set before.
    void SetTcpListener(FTcpListener *listener);

signals:
    void RecvCommand(FCommand command);

public slots:
    void ClientRecvCommand(FCommand command);

protected:
    FTcpClient();
    ~FTcpClient() override;

private:
    friend class FTcpClientManger;

    std::unique_ptr<FCommandClient> m_connection;
    std::unique_ptr<FTcpListener> m_listener;
};
