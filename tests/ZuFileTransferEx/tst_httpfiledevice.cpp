#include "FaultHttpServer.h"
#include "HttpFileDevice.h"
#include "TransferTestSupport.h"
#include "ZuHttpIOException.h"
#include "ZuTestNginx.h"

#include <QElapsedTimer>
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
    void missingFileThrows_data();
    void missingFileThrows();
    void oldestLoaderMakesRoom();
    void writeOperationsThrow();
    void escapingNameIsRefused();
    void deadlineEndsAnAnswerThatNeverEnds();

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

void TestHttpFileDevice::missingFileThrows_data()
{
    QTest::addColumn<bool>("removedAfterFirstBlock");

    QTest::newRow("missing") << false;
    QTest::newRow("removed after the first block") << true;
}

void TestHttpFileDevice::missingFileThrows()
{
    QFETCH(bool, removedAfterFirstBlock);

    const QString path = m_dir.filePath(QStringLiteral("gone.bin"));
    QVERIFY(WriteAll(path, Letters));
    HttpFileDevice device(m_nginx.BaseUrl());
    const auto file = MakeFile("gone.bin");
    if (removedAfterFirstBlock)
        QCOMPARE(device.Read(0, 10, file)->data.size(), std::size_t(11));
    QVERIFY(QFile::remove(path));
    try {
        device.Read(removedAfterFirstBlock ? 11 : 0, 10, file);
        QFAIL("no exception");
    } catch (const ZuHttpIOException &e) {
        QCOMPARE(e.GetError(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(e.message(), QString());
    }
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

void TestHttpFileDevice::deadlineEndsAnAnswerThatNeverEnds()
{
    // The server gives the file a length of 1 TiB and sends the rest of it asked for in one-byte
    // chunks, as fast as they are taken: every byte is one that was asked for, so only the
    // request's deadline ends the read, while the server would go on for StreamMs.
    const int deadlineMs = 1000;
    FaultHttpServer server(QByteArray(), FaultHttpServer::StreamsForever);
    HttpFileDevice device(server.BaseUrl());
    device.SetRequestDeadline(deadlineMs);
    QElapsedTimer clock;
    clock.start();
    try {
        device.Read(0, -1, MakeFile("data.bin"));
        QFAIL("no exception");
    } catch (const ZuHttpIOException &e) {
        QCOMPARE(e.GetError(), QNetworkReply::TimeoutError);
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(took < deadlineMs + 4000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QTRY_VERIFY(server.ClosedWhileStreaming() > 0);
}

QTEST_GUILESS_MAIN(TestHttpFileDevice)
#include "tst_httpfiledevice.moc"
