#include "ZuLog.h"
#include "ZuLogWriter.h"
#include "ZuIOException.h"
#include "ZuTestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <vector>
#include <memory>

class TestZuLog : public QObject
{
    Q_OBJECT

private slots:
    void formatsPrintfStyle_data();
    void formatsPrintfStyle();
    void macroCarriesFileAndLine();
    void concurrentWritersGiveWholeLines();
    void exceptionKeepsMessage();
};

void TestZuLog::formatsPrintfStyle_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    const QByteArray sql = QStringLiteral("select * from 用户").toUtf8();
    const QByteArray error = QStringLiteral("表不存在 100%").toUtf8();
    QTest::newRow("chinese %s")
        << zulog::ZuLog(zulog::KindError)
               .ToMessage(true, "数据库操作失败，sql：%s，error：%s", sql.constData(), error.constData())
        << QStringLiteral("数据库操作失败，sql：select * from 用户，error：表不存在 100%");
    QTest::newRow("%d") << zulog::ZuLog(zulog::KindInfo).ToMessage(true, "翻译完毕：%d:%d", 3, 10)
                        << QStringLiteral("翻译完毕：3:10");
    const char *raw = "100%s 完成";
    QTest::newRow("unformatted") << zulog::ZuLog(zulog::KindInfo).ToMessage(false, raw)
                                 << QStringLiteral("100%s 完成");
}

void TestZuLog::formatsPrintfStyle()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestZuLog::macroCarriesFileAndLine()
{
    zutest::ZuTestLogCapture capture;
    const int line = __LINE__ + 1;
    ZU_LOG(zulog::KindError, "打开失败：%s", "a.db");

    const auto entries = capture.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, zulog::KindError);
    QCOMPARE(entries[0].message, QStringLiteral("打开失败：a.db"));
    QCOMPARE(entries[0].line, line);
    QVERIFY(entries[0].file.endsWith(QLatin1String("tst_zulog.cpp")));
}

void TestZuLog::concurrentWritersGiveWholeLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("ZU_LOG_DIR", dir.path().toUtf8());

    constexpr int threads = 8;
    constexpr int perThread = 300;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                ZU_LOG(zulog::KindTrace, "线程 %d 消息 %d 结束", t, i);
        }));
        workers.back()->start();
    }
    for (auto &worker : workers)
        QVERIFY(worker->wait(30000));

    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("zulog_1_*.log")});
    QCOMPARE(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), threads * perThread);
    const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d [0-9:.]+ \\[[0-9a-f]+\\] .*tst_zulog\\.cpp:\\d+ 线程 \\d+ 消息 \\d+ 结束$"));
    for (const QString &line : lines)
        QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    qunsetenv("ZU_LOG_DIR");
}

void TestZuLog::exceptionKeepsMessage()
{
    const QString message = QStringLiteral("文件读写失败：数据.bin");
    try {
        throw ZuIOException(message);
    } catch (const ZuException &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(QString::fromUtf8(e.what()), message);
        return;
    }
    QFAIL("not caught");
}

QTEST_GUILESS_MAIN(TestZuLog)
#include "tst_zulog.moc"
