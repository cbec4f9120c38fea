// Who goes when a bounded server is short of room, decided by its connection registry alone: the
// connections are counted as Ice would show them to the registry (an information object each, the
// bytes Ice reads, what it hands over and answers), with no server and no socket.
#include "ZuBoundedConnection.h"
#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>

#include <QCoreApplication>
#include <QtTest>

#include <memory>

using namespace zuicebounds;

namespace {

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

} // namespace

class TestBoundsRules : public QObject
{
    Q_OBJECT

private slots:
    void servedConnectionNeverMakesRoomForAStranger();

private:
    static ZuBoundedConnectionPtr Connect(ZuConnectionRegistry &registry, const std::string &address, int port);
};

ZuBoundedConnectionPtr TestBoundsRules::Connect(ZuConnectionRegistry &registry, const std::string &address, int port)
{
    const Ice::TCPConnectionInfoPtr info = new Ice::TCPConnectionInfo();
    info->incoming = true;
    info->adapterName = "Bounded";
    info->localAddress = "127.0.0.1";
    info->localPort = 4061;
    info->remoteAddress = address;
    info->remotePort = port;
    return registry.accepted(info);
}

// A served connection whose peer has not taken its answers for a while (a reader on a busy
// machine) is not at work; a stranger whose message begins while the strangers' share is full,
// and those being cut already hold all that may be on its way out, loses its own connection: the
// served one keeps its own.
void TestBoundsRules::servedConnectionNeverMakesRoomForAStranger()
{
    ZuBoundsSettings settings;
    settings.messageBytes = std::int64_t(1) << 20;
    settings.strangerBytes = settings.messageBytes;
    settings.cuttingBytes = settings.messageBytes;
    settings.connections = 64;
    settings.connectionsPerAddress = 16;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);

    const ZuBoundedConnectionPtr reader = Connect(*registry, "127.0.0.1", 50000);
    QVERIFY(reader);
    reader->receivedBytes(100);
    bool firstTime = false;
    const std::int64_t handed = reader->handedOver(nullptr, reader->readMark(), &firstTime);
    QVERIFY(firstTime && reader->served());
    reader->finished(handed);
    std::int64_t answer = -1;
    std::string why;
    bool passed = false;
    QVERIFY2(reader->answered(64 << 10, &answer, &why, &passed), why.c_str());
    reader->queued(answer);
    QVERIFY(QTest::qWaitFor([&] { return !reader->standing(Now()).working(); }, 10000));

    const ZuBoundedConnectionPtr first = Connect(*registry, "127.0.1.1", 50001);
    QVERIFY(first);
    first->receivedBytes(14);
    const ZuBoundedConnectionPtr second = Connect(*registry, "127.0.1.2", 50002);
    QVERIFY(second);
    QVERIFY_EXCEPTION_THROWN(second->receivedBytes(14), Ice::MemoryLimitException);
    QVERIFY(!reader->cutting());
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestBoundsRules test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bounds_rules.moc"
