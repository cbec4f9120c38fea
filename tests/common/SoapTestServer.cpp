/*
 * Collects a connection's bytes until one whole request is there, records it, asks the responder
 * for an answer and sends it, at once or after a delay, before closing. Requests are recorded in
 * OnData and read through Requests(), so m_lock guards that list. The piece size has no lock, so
 * it should be set before clients connect.
 */
#include "SoapTestServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The length of a complete request in data, or -1 while it is incomplete.
int CompleteRequestLength(const QByteArray &data)
{
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return -1;
    int length = 0;
    for (const QByteArray &line : data.left(headEnd).split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toInt();
    }
    // With 100 bytes before the blank line and Content-Length 20, the request is complete at 124
    // bytes; without that header the body counts as empty.
    const int total = headEnd + 4 + length;
    return data.size() >= total ? total : -1;
}

void WriteInPieces(QPointer<QTcpSocket> socket, QByteArray rest, int pieceSize)
{
    if (!socket)
        return;
    if (pieceSize <= 0 || rest.size() <= pieceSize) {
        socket->write(rest);
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(pieceSize));
    socket->flush();
    // The socket is the timer's context, so a connection deleted meanwhile ends the chain. Ten
    // bytes in pieces of 4 go out as 4, 4 and 2.
    QTimer::singleShot(1, socket, [socket, rest, pieceSize]() { WriteInPieces(socket, rest.mid(pieceSize), pieceSize); });
}

} // namespace

SoapTestServer::SoapTestServer(Responder responder)
    : m_responder(std::move(responder))
{
}

SoapTestServer::~SoapTestServer()
{
    // Stopped here because OnData uses members that are gone once the base destructor runs.
    Stop();
}

bool SoapTestServer::Start()
{
    return Listen();
}

quint16 SoapTestServer::Port() const
{
    return ListeningPort();
}

QList<QByteArray> SoapTestServer::Requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

void SoapTestServer::SetPieceSize(int bytes)
{
    m_pieceSize = bytes;
}

QByteArray SoapTestServer::HttpAnswer(int status, const QByteArray &reason, const QByteArray &body, bool chunked,
                                      bool untilClose)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/xml; charset=utf-8\r\n";
    if (chunked) {
        answer += "Transfer-Encoding: chunked\r\n\r\n";
        // Chunk sizes are hexadecimal: a 40-byte body gives chunks headed 10, 10 and 8.
        for (int i = 0; i < body.size(); i += 16) {
            const QByteArray piece = body.mid(i, 16);
            answer += QByteArray::number(piece.size(), 16) + ";ext=1\r\n" + piece + "\r\n";
        }
        return answer + "0\r\n\r\n";
    }
    if (!untilClose)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return answer + "\r\n" + body;
}

void SoapTestServer::OnData(QTcpSocket *socket, QByteArray &buffer)
{
    const int length = CompleteRequestLength(buffer);
    if (length < 0)
        return;
    const QByteArray request = buffer.left(length);
    buffer.clear();
    {
        // Released before the responder runs, which may therefore call Requests() itself.
        QMutexLocker locker(&m_lock);
        m_requests.append(request);
    }
    const Answer answer = m_responder(request);
    // Silent matches no branch: nothing is written and the connection stays open.
    if (answer.mode == Answer::Close) {
        socket->disconnectFromHost();
    } else if (answer.mode == Answer::Reply && answer.delayMs > 0) {
        const QPointer<QTcpSocket> later(socket);
        const int pieceSize = m_pieceSize;
        QTimer::singleShot(answer.delayMs, socket, [later, answer, pieceSize]() { WriteInPieces(later, answer.bytes, pieceSize); });
    } else if (answer.mode == Answer::Reply) {
        WriteInPieces(socket, answer.bytes, m_pieceSize);
    }
}
