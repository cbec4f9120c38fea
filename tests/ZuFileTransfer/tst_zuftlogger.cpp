#include "LogI.h"

#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

using zuft::LogI;
using zuft::LogIPtr;

Q_DECLARE_METATYPE(std::function<void(Ice::Logger &)>)

class TestZuftLogger : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void clonesShareTheText();
    void concurrentWritersAndReaders();
};

void TestZuftLogger::entries_data()
{
    using Write = std::function<void(Ice::Logger &)>;
    QTest::addColumn<Write>("write");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("fresh logger") << Write([](Ice::Logger &) {}) << QByteArray();
    QTest::newRow("print two lines") << Write([](Ice::Logger &l) { l.print("one\ntwo"); })
                                     << QByteArray("one\r\n  two\r\n");
    QTest::newRow("print ending in a line feed")
        << Write([](Ice::Logger &l) { l.print("end\n"); }) << QByteArray("end\r\n  \r\n");
    QTest::newRow("print keeps a carriage return")
        << Write([](Ice::Logger &l) { l.print("a\r\nb"); }) << QByteArray("a\r\r\n  b\r\n");
    QTest::newRow("trace") << Write([](Ice::Logger &l) { l.trace("Network", "up\nrunning"); })
                           << QByteArray("[ Network: up\r\n  running ]\r\n");
    QTest::newRow("trace empty") << Write([](Ice::Logger &l) { l.trace("", ""); })
                                 << QByteArray("[ :  ]\r\n");
    QTest::newRow("warning keeps line feeds")
        << Write([](Ice::Logger &l) { l.warning("a\nb"); }) << QByteArray("warning: a\nb\r\n");
    QTest::newRow("error") << Write([](Ice::Logger &l) { l.error("bad"); })
                           << QByteArray("error: bad\r\n");
    QTest::newRow("raw sink") << Write([](Ice::Logger &l) {
        static_cast<LogI &>(l).message("Ready\n");
        l.print("x");
    }) << QByteArray("Ready\n\r\nx\r\n");
}

void TestZuftLogger::entries()
{
    QFETCH(std::function<void(Ice::Logger &)>, write);
    QFETCH(QByteArray, expected);

    const LogIPtr log = new LogI;
    write(*log);
    QCOMPARE(QByteArray::fromStdString(log->text()), expected);
}

void TestZuftLogger::clonesShareTheText()
{
    const LogIPtr log = new LogI;
    const Ice::LoggerPtr clone = log->cloneWithPrefix("prefix");
    QVERIFY(clone.get() == static_cast<Ice::Logger *>(log.get()));
    QCOMPARE(QString::fromStdString(clone->getPrefix()), QString());
    clone->print("via clone");
    log->print("direct");
    QCOMPARE(QByteArray::fromStdString(log->text()), QByteArray("via clone\r\ndirect\r\n"));
}

void TestZuftLogger::concurrentWritersAndReaders()
{
    const LogIPtr log = new LogI;
    const int writers = 4;
    const int entries = 2000;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([log, entries] {
            for (int i = 0; i < entries; ++i)
                log->print("entry");
        });
    }
    threads.emplace_back([log] {
        for (int i = 0; i < 200; ++i)
            (void)log->text();
    });
    for (std::thread &t : threads)
        t.join();
    // Nothing lost or torn: the text is the same entry, whole, writers * entries times.
    QByteArray expected;
    for (int i = 0; i < writers * entries; ++i)
        expected += "entry\r\n";
    QCOMPARE(QByteArray::fromStdString(log->text()), expected);
}

QTEST_APPLESS_MAIN(TestZuftLogger)
#include "tst_zuftlogger.moc"
