/*
 * Sets up what the tests share, a folder with a 48 MiB random file and an Ice communicator, and
 * then acts as well-behaved clients of a server. The constructor must have succeeded first, as the
 * requests are built with the communicator it makes last. The small checks speak the Ice protocol
 * over plain connections, sending messages from ZuBoundsTestMessages and looking at reply headers,
 * while the transfers and file reads go through the engine's own classes. Each check hands back an
 * empty string for success and a description of the failure otherwise.
 */
#include "ZuBoundsTestFixture.h"

#include "ZuBoundsTestMessages.h"
#include "ZuBoundsTestPeer.h"
#include "ZuBoundsTestServer.h"

#include "DiskFileDevice.h"
#include "FileDownloadThread.h"
#include "FileUploadThread.h"
#include "FileServerAddress.h"
#include "FileTransListenerT.h"
#include "IFileClient.h"
#include "ZuFTException.h"
#include "ZuFileTransfer.h"
#include "ZuTestLogCapture.h"
#include "ZuTestProcess.h"

#include <Ice/Ice.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <vector>
#include <mutex>

#include <sys/resource.h>

namespace zuboundstest {

// The steps stop at the first error reported, leaving m_error set, m_valid false and m_ice null,
// so a test has to look at IsValid() before it asks for a request.
ZuBoundsTestFixture::ZuBoundsTestFixture()
    : m_folder(std::make_unique<zutest::ZuTestCertsFolder>())
{
    if (!m_folder->IsValid()) {
        m_error = m_folder->Error();
        return;
    }
    m_files = m_folder->Path() + QStringLiteral("/files");
    QDir().mkpath(m_files);
    m_big.resize(48 << 20);
    // The fixed seed gives the same bytes on every run. 48 << 20 is 50,331,648 bytes, a multiple
    // of four, so filling 12,582,912 words of 32 bits leaves no tail unfilled.
    QRandomGenerator(57).fillRange(reinterpret_cast<quint32 *>(m_big.data()), m_big.size() / 4);
    QFile big(m_files + QLatin1Char('/') + QLatin1String(BigFile));
    if (!big.open(QIODevice::WriteOnly) || big.write(m_big) != m_big.size()) {
        m_error = QStringLiteral("cannot write %1").arg(big.fileName());
        return;
    }
    // Closing flushes what QFile still buffers, so that a server started later finds the file at
    // its full length.
    big.close();
    zutest::KeepDescriptorsFromChildren();
    m_ice = Ice::initialize();
    m_valid = true;
}

// Ice wants a communicator destroyed explicitly before its last reference goes. The pointer is
// null when the constructor returned early.
ZuBoundsTestFixture::~ZuBoundsTestFixture()
{
    if (m_ice)
        m_ice->destroy();
}

// For a ping or a text, size is the length of the string sent; for a read it is the number of
// bytes asked for from offset 0. Whatever is neither "ping" nor "read" becomes a translation
// request.
QByteArray ZuBoundsTestFixture::RequestOf(const QString &request, int size) const
{
    if (request == QLatin1String("ping"))
        return ZuBoundsTestMessages::Ping(m_ice, size);
    if (request == QLatin1String("read"))
        return ZuBoundsTestMessages::Read(m_ice, 0, size);
    return ZuBoundsTestMessages::Translate(m_ice, size);
}

QString ZuBoundsTestFixture::PingRoundTrip(quint16 port, quint32 source) const
{
    ZuBoundsTestPeer peer;
    if (!peer.Open(port, 0, source))
        return QStringLiteral("could not connect: %1").arg(peer.Error());
    // The server's greeting, then the answer: each a header with its type (3, then 2). On a busy
    // machine, with a crowd at the port, Ice may take ten seconds to accept: the greeting is
    // waited for as long as the crowd may run.
    const QByteArray greeting = peer.Receive(14, 30000);
    // Byte 8 of an Ice header is the message type: it follows four bytes of magic, two of protocol
    // version and two of encoding version.
    if (greeting.size() != 14 || greeting.at(8) != 3)
        return QStringLiteral("no greeting (%1 bytes)").arg(greeting.size());
    if (!peer.Send(ZuBoundsTestMessages::Ping(m_ice, 16), QDeadlineTimer(5000)))
        return QStringLiteral("the ping could not be sent");
    // Fourteen bytes are just the reply's header. Its body, with the status of the call, is not
    // looked at, so the check shows that the server replies, not what it replied.
    const QByteArray answer = peer.Receive(14, 5000);
    if (answer.size() != 14 || answer.at(8) != 2)
        return QStringLiteral("no answer (%1 bytes)").arg(answer.size());
    return QString();
}

// Works in rounds over all clients: connect, greeting, send, answer. No read is sent before every
// connection has its greeting, so the reads reach the server close together instead of being
// spread out by slow accepts. A failure in the first three rounds ends the call at once; missing
// answers are collected for all clients.
QString ZuBoundsTestFixture::ReadsAtOnce(quint16 port, int clients, int length) const
{
    std::vector<std::unique_ptr<ZuBoundsTestPeer>> peers;
    for (int c = 0; c < clients; ++c) {
        peers.push_back(std::make_unique<ZuBoundsTestPeer>());
        if (!peers.back()->Open(port))
            return QStringLiteral("client %1 could not connect: %2").arg(c).arg(peers.back()->Error());
    }
    // The greetings first (see PingRoundTrip), then every read at once.
    for (int c = 0; c < clients; ++c) {
        const QByteArray greeting = peers[c]->Receive(14, 30000);
        if (greeting.size() != 14 || greeting.at(8) != 3)
            return QStringLiteral("client %1: no greeting (%2 bytes)").arg(c).arg(greeting.size());
    }
    // One message does for all clients, request id included, since Ice matches ids to replies
    // within a single connection.
    const QByteArray read = ZuBoundsTestMessages::Read(m_ice, 0, length);
    for (int c = 0; c < clients; ++c) {
        if (!peers[c]->Send(read, QDeadlineTimer(5000)))
            return QStringLiteral("client %1: the read could not be sent").arg(c);
    }
    QStringList failures;
    // The answers are awaited in turn, each with a time-out of its own, so with 4 silent clients
    // this round can last 40 seconds.
    for (int c = 0; c < clients; ++c) {
        const QByteArray answer = peers[c]->Receive(14, 10000);
        if (answer.size() != 14 || answer.at(8) != 2)
            failures << QStringLiteral("client %1: no answer (%2 bytes)").arg(c).arg(answer.size());
    }
    return failures.join(QLatin1String("; "));
}

// Starts one engine thread per transfer, waits until each has reported an end or a failure, then
// compares every copy with m_big by its hash. An upload needs its source written locally first and
// leaves its copy in the server's folder; a download leaves it in the local one.
QString ZuBoundsTestFixture::ParallelTransfers(const ZuBoundsTestServer &server, int transfers, int timeoutMs,
                                               Direction direction) const
{
    zuft::FileServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.tcpPort = server.TcpPort();
    address.udpPort = server.UdpPort();
    address.sslPort = server.SslPort();
    // The transfers' ends, counted on their threads; the test waits on moved until all ended.
    struct Ends
    {
        std::mutex mutex;
        std::condition_variable moved;
        int finished = 0;
        int failed = 0;
    };
    // Shared with the listeners, which hold their own reference: after a time-out this method
    // returns while transfers may still be running and reporting.
    const auto ends = std::make_shared<Ends>();
    // What the transfers' threads log when they fail, for the verdict.
    const zutest::ZuTestLogCapture log;
    // Quotes at most the first six errors, to keep the verdict readable.
    const auto why = [&log] {
        const QList<QString> errors = log.messages(zulog::KindError);
        return errors.isEmpty() ? QString() : QStringLiteral(": ") + QStringList(errors.mid(0, 6)).join(QLatin1String(" | "));
    };
    const bool uploads = direction == Direction::Upload;
    // Each transfer's own folder, and where its whole copy is to be found once it ended.
    QStringList folders;
    QStringList copies;
    // Counts calls across the whole process, so that names never repeat between them: transfer 0
    // of the second call uses parallel2-0 and upload2-0.bin, whatever an earlier failed call left
    // behind.
    static std::atomic<int> round{0};
    const int thisRound = ++round;
    for (int t = 0; t < transfers; ++t) {
        const QString local = m_folder->Path() + QStringLiteral("/parallel%1-%2").arg(thisRound).arg(t);
        QDir().mkpath(local);
        folders << local;
        QString name = QLatin1String(BigFile);
        if (uploads) {
            name = QStringLiteral("upload%1-%2.bin").arg(thisRound).arg(t);
            QFile source(local + QLatin1Char('/') + name);
            if (!source.open(QIODevice::WriteOnly) || source.write(m_big) != m_big.size())
                return QStringLiteral("%1 could not be written").arg(source.fileName());
            copies << m_files + QLatin1Char('/') + name;
        } else {
            copies << local + QLatin1Char('/') + name;
        }
        const QSharedPointer<zuft::IIODevice> device(new zuft::DiskFileDevice(local));
        const auto file = std::make_shared<zuft::File>("", name.toStdString(), 0, "");
        auto *listener = new zuft::FileTransListenerT<>(
            [ends](std::shared_ptr<zuft::File>, std::int64_t, std::int64_t, bool end, bool failure) {
                // Plain progress reports are neither an end nor a failure and must not count.
                if (!end && !failure)
                    return;
                {
                    const std::lock_guard<std::mutex> lock(ends->mutex);
                    ends->finished += end ? 1 : 0;
                    ends->failed += failure ? 1 : 0;
                }
                ends->moved.notify_all();
            });
        // The cast gives both branches of the conditional one common pointer type.
        zuft::ThreadData *thread = uploads
            ? static_cast<zuft::ThreadData *>(new zuft::FileUploadThread(device, file, address, listener))
            : new zuft::FileDownloadThread(device, file, address, listener);
        thread->start();
    }
    // The predicate is tested under the lock before any waiting, so transfers that ended earlier
    // are not missed. Failures count towards the total: with 4 transfers, 3 finished and 1 failed
    // end the wait at once, and the failure is reported below.
    std::unique_lock<std::mutex> lock(ends->mutex);
    if (!ends->moved.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return ends->finished + ends->failed >= transfers; })) {
        return QStringLiteral("%1 of %2 transfers ended within %3 ms%4")
            .arg(ends->finished + ends->failed)
            .arg(transfers)
            .arg(timeoutMs)
            .arg(why());
    }
    if (ends->failed > 0)
        return QStringLiteral("%1 of %2 transfers failed%3").arg(ends->failed).arg(transfers).arg(why());
    // The counters are no longer needed, and a listener that still reports should not have to wait
    // for the hashing.
    lock.unlock();
    const QByteArray expected = QCryptographicHash::hash(m_big, QCryptographicHash::Sha256);
    for (const QString &path : copies) {
        QFile copy(path);
        if (!copy.open(QIODevice::ReadOnly) || QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256) != expected)
            return QStringLiteral("the copy %1 is not whole").arg(path);
        copy.close();
        // Takes uploaded copies out of the server's folder, where they would otherwise pile up at
        // 48 MiB each.
        QFile::remove(path);
    }
    // Reached only when every copy matched; after a failure the folders stay under m_folder.
    for (const QString &folder : folders)
        QDir(folder).removeRecursively();
    return QString();
}

QString ZuBoundsTestFixture::HonestCall(Kind kind, const ZuBoundsTestServer &server) const
{
    switch (kind) {
    case Kind::Farm:
    case Kind::Base:
        return PingRoundTrip(server.TcpPort());
    case Kind::File: {
        const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
            "127.0.0.1", server.TcpPort(), server.UdpPort(), server.SslPort(), zuft::DeliveryTwoway, 10000));
        if (!client)
            return QString::fromStdString(zuft::ZuFileTransfer::message);
        const auto file = std::make_shared<zuft::File>("", BigFile, 0, "");
        // Eight reads in a row cover the first 4 MiB: the last starts at 3,670,016 and ends at
        // 4,194,304. That is far inside the 48 MiB file, so an answer shorter than ReadAnswer
        // cannot be put down to the file's end.
        for (int r = 0; r < 8; ++r) {
            try {
                const std::shared_ptr<zuft::Buffer> buffer = client->Read(qint64(r) * ReadAnswer, ReadAnswer, file);
                if (buffer->result != zuft::ResultOk || int(buffer->data.size()) != ReadAnswer)
                    return QStringLiteral("read %1 answered %2 bytes").arg(r).arg(buffer->data.size());
            } catch (const zuft::ZuFTException &) {
                return QStringLiteral("read %1 failed: %2").arg(r).arg(QString::fromStdString(client->getLog()));
            }
        }
        return QString();
    }
    case Kind::Translation: {
        ZuBoundsTestPeer honest;
        if (!honest.Open(server.TcpPort()))
            return QStringLiteral("could not connect: %1").arg(honest.Error());
        if (!honest.Send(ZuBoundsTestMessages::Translate(m_ice, 100), QDeadlineTimer(5000)))
            return QStringLiteral("the text could not be sent");
        // The text went out before the greeting was read, but the greeting still comes first in
        // the stream. It is exactly 14 bytes, so the next 14 are the reply's header.
        const QByteArray greeting = honest.Receive(14, 10000);
        const QByteArray header = honest.Receive(14, 10000);
        if (greeting.size() != 14 || header.size() != 14 || header.at(8) != 2)
            return QStringLiteral("no answer (%1 bytes)").arg(greeting.size() + header.size());
        return QString();
    }
    }
    return QStringLiteral("no such server");
}

bool ZuBoundsTestFixture::RaiseDescriptorLimit(int wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= rlim_t(wanted))
        return true;
    // A process can lift its soft limit up to the hard one without privileges. With a soft limit
    // of 1024 and a hard one of 4096, 3000 can be had, while 5000 fails here and changes nothing.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < rlim_t(wanted))
        return false;
    limit.rlim_cur = rlim_t(wanted);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace zuboundstest
