/*
 * Checks the text LogI keeps and the messages it passes to the suite's log, and then how
 * ZuIceException carries its text. The entry test runs a table of small write functions, each
 * against a fresh logger, and compares both outputs byte for byte. Other tests look at cloning,
 * copying, eight threads writing at once, and the way old entries are dropped once the text
 * outgrows its limit. Each test makes its own logger, so no state passes from one to the next.
 */
#include "LogI.h"
#include "ZuIce.h"
#include "ZuIceException.h"
#include "ZuTestLogCapture.h"

#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

// QTest keeps column values in QVariant, so the function type has to be a known metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::function<void(LogI &)>)

class TestZuIceLogger : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void cloneIsTheSameLogger();
    void concurrentWriters();
    void keepsStartAndNewestTail_data();
    void keepsStartAndNewestTail();
    void copiesTakeTheText();
    void exceptionText_data();
    void exceptionText();
};

void TestZuIceLogger::entries_data()
{
    using Write = std::function<void(LogI &)>;
    QTest::addColumn<Write>("write");
    // What the logger's text holds, and what the suite's log receives (one message per entry).
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("logged");

    // print indents continuation lines: each LF becomes CR LF and two spaces. The CR LF that ends
    // the entry is in the buffer but not in the logged message.
    QTest::newRow("print LF") << Write([](LogI &l) { l.print("one\ntwo"); })
                              << QByteArray("one\r\n  two\r\n") << QStringList{"one\r\n  two"};
    // Only the LF is replaced. The CR before it stays, so the result has two CRs in a row.
    QTest::newRow("print CR LF") << Write([](LogI &l) { l.print("a\r\nb"); })
                                 << QByteArray("a\r\r\n  b\r\n") << QStringList{"a\r\r\n  b"};
    // The text must never be used as a format string: percent signs come out as they went in.
    QTest::newRow("print %s") << Write([](LogI &l) { l.print("%s %d%%"); })
                              << QByteArray("%s %d%%\r\n") << QStringList{"%s %d%%"};
    QTest::newRow("trace LF") << Write([](LogI &l) { l.trace("Network", "a\nb"); })
                              << QByteArray("[ Network: a\r\n  b ]\r\n")
                              << QStringList{"[ Network: a\r\n  b ]"};
    QTest::newRow("trace CR LF") << Write([](LogI &l) { l.trace("Protocol", "x\r\ny"); })
                                 << QByteArray("[ Protocol: x\r\r\n  y ]\r\n")
                                 << QStringList{"[ Protocol: x\r\r\n  y ]"};
    QTest::newRow("trace %s") << Write([](LogI &l) { l.trace("%s", "%d"); })
                              << QByteArray("[ %s: %d ]\r\n") << QStringList{"[ %s: %d ]"};
    // Unlike print and trace, warning and error leave line breaks as given and add no indent.
    QTest::newRow("warning LF") << Write([](LogI &l) { l.warning("a\nb"); })
                                << QByteArray("warning: a\nb\r\n") << QStringList{"warning: a\nb"};
    QTest::newRow("warning CR LF") << Write([](LogI &l) { l.warning("a\r\nb"); })
                                   << QByteArray("warning: a\r\nb\r\n") << QStringList{"warning: a\r\nb"};
    QTest::newRow("warning %s") << Write([](LogI &l) { l.warning("%s"); })
                                << QByteArray("warning: %s\r\n") << QStringList{"warning: %s"};
    QTest::newRow("error LF") << Write([](LogI &l) { l.error("bad\nworse"); })
                              << QByteArray("error: bad\nworse\r\n") << QStringList{"error: bad\nworse"};
    // The text's own CR LF does not stand in for the entry's end, so the buffer closes with two of
    // them.
    QTest::newRow("error CR LF") << Write([](LogI &l) { l.error("bad\r\n"); })
                                 << QByteArray("error: bad\r\n\r\n") << QStringList{"error: bad\r\n"};
    QTest::newRow("error %s") << Write([](LogI &l) { l.error("%s%n"); })
                              << QByteArray("error: %s%n\r\n") << QStringList{"error: %s%n"};
    // message adds no prefix, and entries of different kinds stay in the order they were written.
    QTest::newRow("in order") << Write([](LogI &l) {
        l.print("1");
        l.warning("2");
        l.message("服务器问题：3");
    }) << QByteArray("1\r\nwarning: 2\r\n服务器问题：3\r\n")
       << QStringList{"1", "warning: 2", "服务器问题：3"};
}

void TestZuIceLogger::entries()
{
    QFETCH(std::function<void(LogI &)>, write);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, logged);

    // Made before the logger writes, so that it is in place for the first message.
    zutest::ZuTestLogCapture capture;
    const LogIPtr log = new LogI;
    write(*log);
    QCOMPARE(QByteArray::fromStdString(log->GetBuffer()), expected);
    QCOMPARE(QStringList(capture.messages(zulog::KindInfo)), logged);
    for (const zutest::ZuTestLogCapture::Entry &entry : capture.entries())
        QCOMPARE(entry.file, QStringLiteral("log\\LogI"));
}

void TestZuIceLogger::cloneIsTheSameLogger()
{
    const LogIPtr log = new LogI;
    const Ice::LoggerPtr clone = log->cloneWithPrefix("prefix");
    // cloneWithPrefix gives back the same object and drops the prefix. The cast brings both sides
    // to the base class, so that the same kind of pointer is compared.
    QVERIFY(clone.get() == static_cast<Ice::Logger *>(log.get()));
    QCOMPARE(QString::fromStdString(clone->getPrefix()), QString());
    clone->print("via clone");
    QCOMPARE(QByteArray::fromStdString(log->GetBuffer()), QByteArray("via clone\r\n"));
}

void TestZuIceLogger::concurrentWriters()
{
    zutest::ZuTestLogCapture capture;
    const LogIPtr log = new LogI;
    const int writers = 8;
    const int lines = 1000;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The handle is captured by value, so each thread holds its own reference to the logger. w
        // is copied too, because the loop goes on changing it.
        threads.emplace_back([log, w] {
            for (int i = 0; i < lines; ++i)
                log->print("writer " + std::to_string(w) + " line " + std::to_string(i) + "\ncontinued");
        });
    }
    // A reader meanwhile never sees half an entry.
    for (int i = 0; i < 50; ++i) {
        const std::string text = log->GetBuffer();
        // 11 is the length of "continued" and its CR LF. A text that ends any other way was read
        // in the middle of an entry.
        QVERIFY(text.empty() || text.compare(text.size() - 11, 11, "continued\r\n") == 0);
    }
    for (std::thread &thread : threads)
        thread.join();

    const QStringList entries = QString::fromStdString(log->GetBuffer())
                                    .split(QStringLiteral("\r\n  continued\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(entries.size(), writers * lines);
    for (int w = 0; w < writers; ++w) {
        // filter keeps the order of the list, so the loop below proves order within one writer.
        // How the writers interleave is left open.
        const QStringList own = entries.filter(QRegularExpression(QStringLiteral("^writer %1 ").arg(w)));
        QCOMPARE(own.size(), lines);
        for (int i = 0; i < lines; ++i)
            QCOMPARE(own.at(i), QStringLiteral("writer %1 line %2").arg(w).arg(i));
    }
    QCOMPARE(capture.messages(zulog::KindInfo).size(), writers * lines);
}

void TestZuIceLogger::keepsStartAndNewestTail_data()
{
    QTest::addColumn<bool>("serverStarted");
    QTest::newRow("server: start kept") << true;
    QTest::newRow("client: newest only") << false;
}

void TestZuIceLogger::keepsStartAndNewestTail()
{
    QFETCH(bool, serverStarted);
    const LogIPtr log = new LogI;
    std::string head;
    if (serverStarted) {
        // Everything up to and including the ready text is expected to survive. Without that text
        // there is no protected start, and head stays empty.
        log->message("starting");
        log->message(LogI::ReadyText);
        head = "starting\r\n" + std::string(LogI::ReadyText) + "\r\n";
    }
    // Three times the limit in numbered lines of 100 bytes with their line ends.
    const std::size_t entrySize = 100;
    const int count = 3 * zulog::ZuBoundedLogText::DefaultLimit / entrySize;
    // Pads to 98 characters, and the logger's CR LF makes 100: line(7) is "7" followed by 97 dots.
    auto line = [&](int i) {
        std::string text = std::to_string(i);
        return text + std::string(entrySize - 2 - text.size(), '.');
    };
    for (int i = 0; i < count; ++i)
        log->message(line(i));

    const std::string text = log->GetBuffer();
    QVERIFY(text.compare(0, head.size(), head) == 0);
    const std::string tail = text.substr(head.size());
    // The limit holds for the tail alone; the kept start comes on top of it.
    QVERIFY(tail.size() <= zulog::ZuBoundedLogText::DefaultLimit);
    // Less than one entry of room may be left over, so no more is dropped than needed.
    QVERIFY(tail.size() > zulog::ZuBoundedLogText::DefaultLimit - entrySize);
    // Whole entries, the newest ones, in order.
    const int kept = static_cast<int>(tail.size() / entrySize);
    QCOMPARE(tail.size(), kept * entrySize);
    // The oldest kept entry is line(count - kept) and the last is line(count - 1).
    for (int k = 0; k < kept; ++k)
        QCOMPARE(tail.substr(k * entrySize, entrySize), line(count - kept + k) + "\r\n");
}

void TestZuIceLogger::copiesTakeTheText()
{
    LogI log;
    log.message("one");
    // The copy takes the text as it is now: "two", written afterwards, must not show up in it.
    LogI copy(log);
    log.message("two");
    QCOMPARE(QByteArray::fromStdString(copy.GetBuffer()), QByteArray("one\r\n"));
    // Assignment replaces the copy's text. Appending would give "one" twice.
    copy = log;
    QCOMPARE(QByteArray::fromStdString(copy.GetBuffer()), QByteArray("one\r\ntwo\r\n"));

    // The library's own name is exported too.
    ZuIce first;
    ZuIce second(first);
    second = first;
}

void TestZuIceLogger::exceptionText_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("chinese") << QStringLiteral("服务器问题：连接失败");
    QTest::newRow("ascii") << QStringLiteral("plain text");
    // A null string. QString's == treats null and empty as equal, so either may come back.
    QTest::newRow("empty") << QString();
}

void TestZuIceLogger::exceptionText()
{
    QFETCH(QString, message);
    // toStdString() gives UTF-8, so this constructor must read its bytes as UTF-8 for the Chinese
    // row to match.
    const zuice::ZuIceException fromStd(message.toStdString());
    QCOMPARE(QString::fromUtf8(fromStd.what()), message);
    QCOMPARE(fromStd.message(), message);
    const zuice::ZuIceException fromQt(message);
    QCOMPARE(QByteArray(fromQt.what()), message.toUtf8());
    try {
        // Throwing copies the object, and the handler sees it as the base class. The message has
        // to survive both.
        throw fromStd;
    } catch (const ZuException &caught) {
        QCOMPARE(caught.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestZuIceLogger)
#include "tst_zuice_logger.moc"
