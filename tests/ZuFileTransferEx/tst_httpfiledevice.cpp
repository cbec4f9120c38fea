#include "HttpFirehose.h"
#include "HttpFileDevice.h"
#include "TransferTestSupport.h"
#include "ZuHttpIOException.h"
#include "ZuTestLogCapture.h"
#include "ZuTestNginx.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zuft;
using fttest::MakeFile;
using fttest::WriteAll;

namespace {

const QByteArray Letters("0123456789abcdefghijklmno"); // 25 bytes

QByteArray Bytes(const Buffer &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.data.data()), int(buffer.data.size()));
}

} // namespace

class TestHttpFileDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void blocksFollowTheRanges();
    void readsThatNeedNoGet_data();
    void readsThatNeedNoGet();
    void negativeLengthReadsTheRest();
    void failedReadThrows_data();
    void failedReadThrows();
    void oldestLoaderMakesRoom();
    void writeOperationsThrow();
    void escapingNameIsRefused();
    void restOfAHugeFile_data();
    void restOfAHugeFile();

private:
    QTemporaryDir m_dir;
    zutest::ZuTestNginx m_nginx;
};

void TestHttpFileDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("f25.bin")), Letters));
    QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("empty.bin")), QByteArray()));
    for (int i = 0; i < 22; ++i)
        QVERIFY(WriteAll(m_dir.filePath(QStringLiteral("many/u%1.bin").arg(i)), QByteArray(30, 'u')));
    QString error;
    QVERIFY2(m_nginx.Start(m_dir.path(), QString(), &error), qPrintable(error));
}

void TestHttpFileDevice::init()
{
    m_nginx.ClearAccessLog();
}

void TestHttpFileDevice::blocksFollowTheRanges()
{
    HttpFileDevice device(m_nginx.BaseUrl());
    const auto file = MakeFile("f25.bin");
    QByteArray received;
    QList<int> lengths;
    std::string text;
    for (std::int64_t offset = 0; offset < Letters.size();) {
        const std::shared_ptr<Buffer> buffer = device.Read(offset, 10, file);
        QCOMPARE(buffer->result, ResultOk);
        QCOMPARE(buffer->total, std::int64_t(25));
        QCOMPARE(buffer->offset, offset);
        text = buffer->text;
        lengths.append(int(buffer->data.size()));
        received += Bytes(*buffer);
        offset += std::int64_t(buffer->data.size());
    }
    QCOMPARE(lengths, (QList<int>{11, 11, 3}));
    QCOMPARE(received, Letters);

    // Each GET asks for identity encoding and names the validator from the HEAD, which is also
    // the buffers' check text.
    QVERIFY(QByteArray::fromStdString(text).startsWith('"'));
    const QString head = QStringLiteral("HEAD /f25.bin \"-\" \"-\" \"identity\" 200 0");
    const QString get = QStringLiteral("GET /f25.bin \"bytes=%1\" \"%2\" \"identity\" 206 %3");
    const QString validator = QString::fromStdString(text).replace(QLatin1String("\""), QLatin1String("\\x22"));
    QCOMPARE(m_nginx.AccessLog(), (QStringList{head, get.arg(QStringLiteral("0-10"), validator).arg(11),
                                               get.arg(QStringLiteral("11-21"), validator).arg(11),
                                               get.arg(QStringLiteral("22-25"), validator).arg(3)}));

    // The last block dropped the loader: reading again starts with a new HEAD.
    QCOMPARE(device.Read(0, 10, file)->data.size(), std::size_t(11));
    QCOMPARE(m_nginx.Requests(QStringLiteral("HEAD")).size(), 2);
}

void TestHttpFileDevice::readsThatNeedNoGet_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("total");

    QTest::newRow("empty file") << QStringLiteral("empty.bin") << qint64(0) << qint64(0);
    QTest::newRow("at the end") << QStringLiteral("f25.bin") << qint64(25) << qint64(25);
    QTest::newRow("past the end") << QStringLiteral("f25.bin") << qint64(40) << qint64(25);
}

void TestHttpFileDevice::readsThatNeedNoGet()
{
    QFETCH(QString, path);
    QFETCH(qint64, offset);
    QFETCH(qint64, total);

    HttpFileDevice device(m_nginx.BaseUrl());
    const std::shared_ptr<Buffer> buffer = device.Read(offset, 10, MakeFile(path.toStdString()));
    QCOMPARE(buffer->result, ResultOk);
    QCOMPARE(buffer->total, std::int64_t(total));
    QCOMPARE(buffer->offset, std::int64_t(offset));
    QVERIFY(buffer->data.empty());
    QVERIFY(!buffer->text.empty());
    QCOMPARE(m_nginx.Requests(QStringLiteral("HEAD")).size(), 1);
    QCOMPARE(m_nginx.Requests(QStringLiteral("GET")), QStringList());
}

void TestHttpFileDevice::negativeLengthReadsTheRest()
{
    HttpFileDevice device(m_nginx.BaseUrl());
    const std::shared_ptr<Buffer> buffer = device.Read(5, -1, MakeFile("f25.bin"));
    QCOMPARE(Bytes(*buffer), Letters.mid(5));
    QCOMPARE(m_nginx.Requests(QStringLiteral("GET")).size(), 1);
    QVERIFY(m_nginx.Requests(QStringLiteral("GET")).first().contains(QLatin1String("\"bytes=5-25\"")));
}

void TestHttpFileDevice::failedReadThrows_data()
{
    // The base address (empty: the test's nginx), what the log must say of the failure, with
    // "%1" for the base address and "%2" for its port.
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("removedAfterFirstBlock");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<QString>("logged");

    const QString notFound = QStringLiteral("%1/gone.bin: answered with status 404");
    QTest::newRow("missing") << QString() << false << QNetworkReply::ContentNotFoundError << notFound;
    QTest::newRow("removed after the first block") << QString() << true << QNetworkReply::ContentNotFoundError
                                                   << notFound;
    // The address and the cause are named.
    QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:%1").arg(zutest::FreePort()) << false
                                        << QNetworkReply::ConnectionRefusedError
                                        << QStringLiteral("connection to 127.0.0.1:%2: Connection refused");
    QTest::newRow("port out of range") << QStringLiteral("https://127.0.0.1:99999") << false
                                       << QNetworkReply::ProtocolUnknownError
                                       << QStringLiteral("%1/gone.bin: the port is not a number from 1 to 65535");
    QTest::newRow("port not a number") << QStringLiteral("http://127.0.0.1:8o8o") << false
                                       << QNetworkReply::ProtocolUnknownError
                                       << QStringLiteral("%1/gone.bin: the port is not a number from 1 to 65535");
    QTest::newRow("no http address") << QStringLiteral("ftp://127.0.0.1") << false
                                     << QNetworkReply::ProtocolUnknownError
                                     << QStringLiteral("%1/gone.bin: not an http or https address");
}

void TestHttpFileDevice::failedReadThrows()
{
    QFETCH(QString, base);
    QFETCH(bool, removedAfterFirstBlock);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(QString, logged);

    if (base.isEmpty())
        base = m_nginx.BaseUrl();
    const QString path = m_dir.filePath(QStringLiteral("gone.bin"));
    QVERIFY(WriteAll(path, Letters));
    HttpFileDevice device(base);
    const auto file = MakeFile("gone.bin");
    if (removedAfterFirstBlock)
        QCOMPARE(device.Read(0, 10, file)->data.size(), std::size_t(11));
    QVERIFY(QFile::remove(path));
    const zutest::ZuTestLogCapture log;
    try {
        device.Read(removedAfterFirstBlock ? 11 : 0, 10, file);
        QFAIL("no exception");
    } catch (const ZuHttpIOException &e) {
        QCOMPARE(e.GetError(), error);
        QCOMPARE(e.message(), QString());
    }
    const QString expected = QString(logged).replace(QLatin1String("%1"), base)
                                 .replace(QLatin1String("%2"), base.section(QLatin1Char(':'), -1));
    const QStringList errors = log.messages(zulog::KindError);
    QVERIFY2(errors.filter(expected).size() == 1, qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestHttpFileDevice::oldestLoaderMakesRoom()
{
    HttpFileDevice device(m_nginx.BaseUrl());
    auto read = [&device](int i, std::int64_t offset) {
        return device.Read(offset, 10, MakeFile(QStringLiteral("many/u%1.bin").arg(i).toStdString()));
    };
    auto heads = [this](int i) {
        return m_nginx.Requests(QStringLiteral("HEAD")).filter(QStringLiteral("/many/u%1.bin ").arg(i)).size();
    };
    for (int i = 0; i < 22; ++i)
        QCOMPARE(read(i, 0)->data.size(), std::size_t(11));
    // The 22nd loader dropped the first; the second is still cached.
    QCOMPARE(read(1, 11)->data.size(), std::size_t(11));
    QCOMPARE(heads(1), 1);
    QCOMPARE(read(0, 11)->data.size(), std::size_t(11));
    QCOMPARE(heads(0), 2);
}

void TestHttpFileDevice::writeOperationsThrow()
{
    HttpFileDevice device(m_nginx.BaseUrl());
    const auto file = MakeFile("f25.bin");
    const QList<std::function<void()>> operations{
        [&] { device.BeginWrite(file); },
        [&] { device.RemoveWrite(file); },
        [&] { device.Write(std::make_shared<Package>(*file, 0, std::vector<std::uint8_t>())); },
        [&] { device.IsBeginWrite(file); },
        [&] { device.GetWritedSize(file); }};
    for (const auto &operation : operations) {
        try {
            operation();
            QFAIL("no exception");
        } catch (const ZuIOException &e) {
            QCOMPARE(e.message(), QStringLiteral("没有实现功能"));
        }
    }
}

void TestHttpFileDevice::escapingNameIsRefused()
{
    HttpFileDevice device(m_nginx.BaseUrl());
    QCOMPARE(device.Read(0, 10, MakeFile("../f25.bin"))->result, ResultFail);
    QCOMPARE(m_nginx.AccessLog(), QStringList());
}

void TestHttpFileDevice::restOfAHugeFile_data()
{
    QTest::addColumn<int>("framing");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QNetworkReply::NetworkError>("error");

    // Every byte is one that was asked for, and the server keeps the socket full: only the
    // request's deadline can end the read, and only if the client leaves its event loop a turn
    // now and then. A client that read on for as long as bytes are there would still be reading
    // when the server gives up (its cap, far more than arrives by the deadline), and would see it
    // close.
    QTest::newRow("one-byte chunks without end") << int(HttpFirehose::OneByteChunks) << (qint64(256) << 20)
                                                 << 1000 << QNetworkReply::TimeoutError;
    // A length of 1 TiB, of which a little comes: the body holds what came, not what was claimed.
    QTest::newRow("a length of 1 TiB, 4 MiB sent") << int(HttpFirehose::Length) << (qint64(4) << 20) << 0
                                                   << QNetworkReply::RemoteHostClosedError;
}

void TestHttpFileDevice::restOfAHugeFile()
{
    QFETCH(int, framing);
    QFETCH(qint64, cap);
    QFETCH(int, deadlineMs);
    QFETCH(QNetworkReply::NetworkError, error);

    // A client that read on while bytes are there still finds the socket empty now and then (the
    // server's thread waits its turn, the system hands the window back late), and its deadline
    // then ends the answer as it should; three answers in turn leave it little chance of catching
    // up in each of them.
    const int answers = deadlineMs > 0 ? 3 : 1;
    for (int answer = 1; answer <= answers; ++answer) {
        HttpFirehose server(HttpFirehose::Framing(framing), cap);
        HttpFileDevice device(server.BaseUrl());
        if (deadlineMs > 0)
            device.SetRequestDeadline(deadlineMs);
        try {
            device.Read(0, -1, MakeFile("data.bin"));
            QFAIL("no exception");
        } catch (const ZuHttpIOException &e) {
            QVERIFY2(e.GetError() == error, qPrintable(QStringLiteral("answer %1: error %2, expected %3")
                                                           .arg(answer)
                                                           .arg(int(e.GetError()))
                                                           .arg(int(error))));
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.Ended(), 30000);
        // The deadline, not the server, ended an answer that was still streaming.
        QCOMPARE(server.ClosedByClient(), deadlineMs > 0);
        // The client held about what arrived (a body that grows may briefly hold its old buffer
        // beside the new one).
        const qint64 growth = server.MemoryGrowth();
        const qint64 sent = server.BodyBytesSent();
        QVERIFY2(growth < 2 * sent + 16 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes held, %2 sent").arg(growth).arg(sent)));
    }
}

QTEST_GUILESS_MAIN(TestHttpFileDevice)
#include "tst_httpfiledevice.moc"
