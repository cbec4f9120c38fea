#pragma once

#include "ZuBoundsTestKinds.h"

#include "ZuTestCerts.h"

#include <Ice/Communicator.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace zuboundstest {

class ZuBoundsTestServer;

// What every bounds test program sets up once: a working folder with the IceSSL files, the file
// server's folder holding 48 MiB of random bytes (BigFile), a client communicator for making
// messages, and the honest clients the tests run beside the strangers.
class ZuBoundsTestFixture
{
public:
    ZuBoundsTestFixture();
    ~ZuBoundsTestFixture();
    ZuBoundsTestFixture(const ZuBoundsTestFixture &) = delete;
    ZuBoundsTestFixture &operator=(const ZuBoundsTestFixture &) = delete;

    bool IsValid() const { return m_valid; }
    QString Error() const { return m_error; }
    QString Folder() const { return m_folder->Path(); }
    // The file server's folder, and what BigFile holds.
    QString Files() const { return m_files; }
    const QByteArray &Big() const { return m_big; }
    const Ice::CommunicatorPtr &Ice() const { return m_ice; }

    // The request a row names ("ping", "read" or "translate") with a text, or a read, of size.
    QByteArray RequestOf(const QString &request, int size) const;
    // One ping of the echo service over a new connection from source (0: 127.0.0.1) to port:
    // empty when its answer came, else what went wrong.
    QString PingRoundTrip(quint16 port, quint32 source = 0) const;
    // The file server's read of its first length bytes on each of clients new connections at
    // once, as the engine's transfers open theirs: empty when every answer came, else what went
    // wrong.
    QString ReadsAtOnce(quint16 port, int clients, int length) const;
    // transfers of the engine read BigFile from server at once, each at its full read-ahead, into
    // folders of their own (or, uploading, write a copy of it to the server's folder, each under a
    // name of its own): empty when each got it whole within timeoutMs, else what went wrong.
    enum class Direction { Download, Upload };
    QString ParallelTransfers(const ZuBoundsTestServer &server, int transfers, int timeoutMs,
                              Direction direction = Direction::Download) const;
    // The honest caller of a server of kind: a ping, a text, or the file client's reads of 512
    // KiB; empty when it was served, else what went wrong.
    QString HonestCall(Kind kind, const ZuBoundsTestServer &server) const;

    // Raises this process's descriptor limit to at least wanted (up to its hard limit); false when
    // it cannot.
    static bool RaiseDescriptorLimit(int wanted);

private:
    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
    QString m_files;
    QByteArray m_big;
    Ice::CommunicatorPtr m_ice;
    bool m_valid = false;
    QString m_error;
};

} // namespace zuboundstest
