/*
 * Joins a connection to its users: commands and reply counts pass straight down to FCommandClient,
 * and its RecvCommand signal comes back up through ClientRecvCommand.
 */
#include "FTcpClient.h"
#include "FCommandClient.h"
#include "FTcpListener.h"

FTcpClient::FTcpClient()
    : m_connection(new FCommandClient)
{
    m_connection->start(QThread::InheritPriority);
    connect(m_connection.get(), &FCommandClient::RecvCommand, this, &FTcpClient::ClientRecvCommand);
}

FTcpClient::~FTcpClient()
{
    m_connection->quit();
    m_connection->wait();
    m_connection.reset();
    // The listener goes after the connection, so no reply can arrive for a listener already
    // destroyed.
    m_listener.reset();
}

void FTcpClient::InitTcpClient(const QString &host, int port)
{
    m_connection->SetServer(host, port);
}

bool FTcpClient::SendCommand(const FCommand &command, bool needReply)
{
    return m_connection->Enqueue(command, needReply);
}

void FTcpClient::ReceivedCommand()
{
    m_connection->ReplyHandled();
}

void FTcpClient::SetTcpListener(FTcpListener *listener)
{
    m_listener.reset(listener);
}

void FTcpClient::ClientRecvCommand(FCommand command)
{
    emit RecvCommand(command);
    if (m_listener)
        m_listener->OnRecvCommand(command);
}
