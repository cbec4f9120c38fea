// The log of refused farm calls tells how many lines it left out of a full window without waiting
// for another refusal: when the window ends, when the log ends, and when the server stops.
#include "FarmTestService.h"
#include "ZuLog.h"
#include "ZuOperateLog.h"
#include "ZuRefusalLog.h"
#include "ZuTestLogCapture.h"

#include <QRegularExpression>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace tillora;

namespace {

// How the window of the refusals ends in a row.
enum class Ending { WindowEnds, LogEnds };

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestTilloraRefusalLog : public QObject
{
    Q_OBJECT

private slots:
    void leftOutCounted_data();
    void leftOutCounted();
    void serverStopCountsLeftOut();

private:
    // The error lines that contain part.
    QStringList Lines(const QString &part) const;
    // The counts of the lines that tell how many refusals were left out, in order.
    QList<int> LeftOutCounts() const;

    zutest::ZuTestLogCapture m_capture;
};

QStringList TestTilloraRefusalLog::Lines(const QString &part) const
{
    QStringList found;
    for (const QString &message : m_capture.messages(zulog::KindError)) {
        if (message.contains(part))
            found.append(message);
    }
    return found;
}

QList<int> TestTilloraRefusalLog::LeftOutCounts() const
{
    QList<int> counts;
    for (const QString &line : Lines(QStringLiteral("未记入日志"))) {
        const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("另有 (\\d+) 次")).match(line);
        counts.append(count.hasMatch() ? count.captured(1).toInt() : -1);
    }
    return counts;
}

void TestTilloraRefusalLog::leftOutCounted_data()
{
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("the window ends") << 500 << Ending::WindowEnds;
    QTest::newRow("the log ends within its window") << 3600 * 1000 << Ending::LogEnds;
}

// Ten refusals against three lines a window: the other seven are counted once, with nobody
// refused after them.
void TestTilloraRefusalLog::leftOutCounted()
{
    QFETCH(int, windowMs);
    QFETCH(Ending, ending);
    m_capture.clear();
    auto log = std::make_unique<ZuRefusalLog>(3, std::chrono::milliseconds(windowMs));
    for (int i = 0; i < 10; ++i)
        log->refused("flooder", "insertDeviceDatas", 1);
    QCOMPARE(Lines(QStringLiteral("调用被拒绝")).size(), 3);

    if (ending == Ending::LogEnds)
        log.reset();
    QTRY_COMPARE_WITH_TIMEOUT(LeftOutCounts(), QList<int>{7}, 20000);

    if (log) {
        // The next refusal opens a window of its own: its line, and no second count.
        log->refused("flooder", "insertDeviceDatas", 1);
        QCOMPARE(Lines(QStringLiteral("调用被拒绝")).size(), 4);
        QCOMPARE(LeftOutCounts(), QList<int>{7});
    }
}

// The sessions' own log: a server that stops counts what its window left out.
void TestTilloraRefusalLog::serverStopCountsLeftOut()
{
    FarmTestService service;
    QString error;
    QVERIFY2(service.Start(&error), qPrintable(error));
    const FarmTestData &data = service.Data();
    const std::unique_ptr<ZuITilloraClient> a = service.Connected(data.ownerA);
    QVERIFY(a);
    m_capture.clear();
    // Entries of B's device under A's login: refused, five more than a window takes.
    const int refusals = ZuRefusalLog::LinesPerWindow + 5;
    for (int i = 0; i < refusals; ++i) {
        QVERIFY(!a->insertOperateLog(ZuOperateLogPtr::create(QUuid::createUuid(), data.devicesB[0],
                                                             FarmTestData::Base.addSecs(100 + i),
                                                             QStringLiteral("taken"))));
    }
    QCOMPARE(Lines(QStringLiteral("调用被拒绝")).size(), ZuRefusalLog::LinesPerWindow);
    QCOMPARE(LeftOutCounts(), QList<int>());

    service.StopServer();
    QCOMPARE(LeftOutCounts(), QList<int>{5});
}

QTEST_GUILESS_MAIN(TestTilloraRefusalLog)
#include "tst_tillora_refusallog.moc"
