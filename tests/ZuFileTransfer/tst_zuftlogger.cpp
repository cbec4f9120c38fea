/*
 * Checks the text that a LogI keeps of what is written to it through Ice's logger interface, and
 * which entries stay once a size limit is passed. The first tests write through Ice::Logger and
 * compare the whole text byte for byte, since line ends and indents belong to the format. The
 * later ones hand entries to message() and follow what the bounded text drops around the start-up
 * line. Each test makes its own LogI, so no state passes between them.
 */
#include "LogI.h"
#include "ZuBoundedLogText.h"

#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

using zuft::LogI;
using zuft::LogIPtr;

// Lets the function travel through a QVariant, as addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(std::function<void(Ice::Logger &)>)

class TestZuftLogger : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void clonesShareTheText();
    void concurrentWritersAndReaders();
    void textKeepsStartUpAndNewestEntries_data();
    void textKeepsStartUpAndNewestEntries();
    void serverLogStaysBounded();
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
    // Only the line feed is rewritten, to CR LF and two spaces, so a carriage return that was
    // already there stays and two stand in a row.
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
        // message() is no part of Ice::Logger, so the row casts down; the cast holds because
        // entries() hands in a LogI. It appends CR LF but leaves a line feed inside the text
        // alone, unlike print().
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
    // The clone is the same object and the prefix is dropped, so whoever asks for a prefixed
    // logger still writes to this text.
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
    // The texts are thrown away; this thread only makes reads overlap the writes.
    threads.emplace_back([log] {
        for (int i = 0; i < 200; ++i)
            (void)log->text();
    });
    for (std::thread &t : threads)
        t.join();
    // Nothing lost or torn: the text is the same entry, whole, writers * entries times.
    QByteArray expected;
    // 4 * 2000 entries of 7 bytes are 56000 bytes, far below the default limit, so none may have
    // been dropped.
    for (int i = 0; i < writers * entries; ++i)
        expected += "entry\r\n";
    QCOMPARE(QByteArray::fromStdString(log->text()), expected);
}

void TestZuftLogger::textKeepsStartUpAndNewestEntries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("expected");

    const QString ready = QString::fromLatin1(zulog::ZuBoundedLogText::ReadyMarker());
    QTest::newRow("within the limit")
        << QStringList{QStringLiteral("w"), ready, QStringLiteral("a")} << 100
        << QByteArray("w\r\nReady to receive requests.\r\na\r\n");
    // Entries of 6 bytes (4 and CR LF) against a limit of 14: two fit.
    QTest::newRow("oldest entries after the start-up go")
        << QStringList{QStringLiteral("warn"), ready, QStringLiteral("e1.."), QStringLiteral("e2.."),
                       QStringLiteral("e3.."), QStringLiteral("e4..")}
        << 14 << QByteArray("warn\r\nReady to receive requests.\r\ne3..\r\ne4..\r\n");
    // Three entries take 18 bytes, over the limit of 14, and with no start-up line yet nothing
    // protects the oldest.
    QTest::newRow("before the start-up the limit holds too")
        << QStringList{QStringLiteral("e1.."), QStringLiteral("e2.."), QStringLiteral("e3..")} << 14
        << QByteArray("e2..\r\ne3..\r\n");
    // Once the start-up line comes, all before it is kept outside the limit: three entries (18
    // bytes) and the line (28) make 46, over 40, yet stay whole.
    QTest::newRow("what was kept stays with the start-up")
        << QStringList{QStringLiteral("e1.."), QStringLiteral("e2.."), QStringLiteral("e3.."), ready,
                       QStringLiteral("e4..")}
        << 40 << QByteArray("e1..\r\ne2..\r\ne3..\r\nReady to receive requests.\r\ne4..\r\n");
    // Only the first marker closes the kept head. The second counts 28 bytes against 14, so it
    // goes, and the older e1.. with it.
    QTest::newRow("a second start-up line is an ordinary entry")
        << QStringList{ready, QStringLiteral("e1.."), ready, QStringLiteral("e2..")} << 14
        << QByteArray("Ready to receive requests.\r\ne2..\r\n");
    // 16 characters and CR LF are 18 bytes; the last 8 of them are abcdef and CR LF.
    QTest::newRow("an entry longer than the limit keeps its end")
        << QStringList{ready, QStringLiteral("0123456789abcdef")} << 8
        << QByteArray("Ready to receive requests.\r\nabcdef\r\n");
}

void TestZuftLogger::textKeepsStartUpAndNewestEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(int, limit);
    QFETCH(QByteArray, expected);

    const LogIPtr log = new LogI(std::size_t(limit));
    for (const QString &entry : entries)
        log->message(entry.toStdString());
    QCOMPARE(QByteArray::fromStdString(log->text()), expected);
}

void TestZuftLogger::serverLogStaysBounded()
{
    // A server's log after its start-up and three million bytes of "Hello World!" entries
    // (what any peer gets by calling sayHello): the start-up and the newest 1 MiB.
    const LogIPtr log = new LogI;
    log->warning("deprecated property");
    log->message(zulog::ZuBoundedLogText::ReadyMarker());
    // The part that must survive unchanged. Its size is added to the limit below, because the
    // limit does not count it.
    const std::string head = log->text();
    const std::string hello = "Hello World!";
    const int calls = 3 * 1024 * 1024 / int(hello.size() + 2);
    for (int i = 0; i < calls; ++i)
        log->message(i + 1 == calls ? "last" : hello);
    const std::string text = log->text();
    QVERIFY(text.size() <= head.size() + zulog::ZuBoundedLogText::DefaultLimit);
    // Entries go only as far as the limit demands, so less than one entry's room stays unused:
    // with 1 MiB, 74897 hellos and the 6 bytes of the last entry fill 1048564 of 1048576.
    QVERIFY(text.size() > head.size() + zulog::ZuBoundedLogText::DefaultLimit - hello.size() - 2);
    QCOMPARE(QByteArray::fromStdString(text.substr(0, head.size())),
             QByteArray("warning: deprecated property\r\nReady to receive requests.\r\n"));
    // Whole entries only, the newest last.
    QCOMPARE(QByteArray::fromStdString(text.substr(head.size(), hello.size() + 2)),
             QByteArray::fromStdString(hello + "\r\n"));
    QVERIFY(QByteArray::fromStdString(text).endsWith("Hello World!\r\nlast\r\n"));
}

// The tests need no application object. The class is declared in this source file, so its moc
// output has to be included here.
QTEST_APPLESS_MAIN(TestZuftLogger)
#include "tst_zuftlogger.moc"
