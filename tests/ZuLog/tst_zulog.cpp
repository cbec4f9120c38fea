/*
 * Checks the log from three sides: the text ToMessage builds, the entries a capture object
 * collects, and the files written to disk. The program plays two parts: main runs the test slots,
 * or, when ZU_LOG_TEST_CHILD is set, writes a single line and ends. linesAndStderrCopy starts the
 * same executable in that second part, so each data row gets a fresh process with its own
 * environment. Both tests that read files point ZU_LOG_DIR at a temporary folder first and expect
 * exactly one matching file there.
 */
#include "ZuLog.h"
#include "ZuLogWriter.h"
#include "ZuToQt.h"
#include "ZuIOException.h"
#include "ZuTestLogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
    void linesAndStderrCopy_data();
    void linesAndStderrCopy();
};

void TestZuLog::formatsPrintfStyle_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    // Named arrays keep the bytes behind constData() alive while the message is built. The "100%"
    // at the end of the error is argument text, so it must come through unread as a directive.
    const QByteArray sql = QStringLiteral("select * from 用户").toUtf8();
    const QByteArray error = QStringLiteral("表不存在 100%").toUtf8();
    QTest::newRow("chinese %s")
        << zulog::ZuLog(zulog::KindError)
               .ToMessage(true, "数据库操作失败，sql：%s，error：%s", sql.constData(), error.constData())
        << QStringLiteral("数据库操作失败，sql：select * from 用户，error：表不存在 100%");
    QTest::newRow("%d") << zulog::ZuLog(zulog::KindInfo).ToMessage(true, "翻译完毕：%d:%d", 3, 10)
                        << QStringLiteral("翻译完毕：3:10");
    // With false as first argument the text is taken as it stands: the "%s" has no argument and
    // must survive.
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
    // The log call has to stay on the very next line, because __LINE__ + 1 is the number expected
    // from it. Even a comment put between the two would make the check of the line number fail.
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
    // Set before the first worker starts, since the variable belongs to the whole process and the
    // workers log as soon as they run.
    qputenv("ZU_LOG_DIR", dir.path().toUtf8());

    constexpr int threads = 8;
    constexpr int perThread = 300;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, because the loop goes on changing it while the threads run.
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                ZU_LOG(zulog::KindTrace, "线程 %d 消息 %d 结束", t, i);
        }));
        workers.back()->start();
    }
    // The file is read only after every worker has ended, so all lines are expected to be there.
    for (auto &worker : workers)
        QVERIFY(worker->wait(30000));

    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("zulog_1_*.log")});
    QCOMPARE(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 8 threads with 300 messages each make 2400 lines. Skipping empty parts drops the piece after
    // the final newline.
    QCOMPARE(lines.size(), threads * perThread);
    // Anchored at both ends, so a line cut short or mixed with another thread's text does not
    // match.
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
        // Leaves the slot on success, as control would otherwise run on into QFAIL.
        return;
    }
    QFAIL("not caught");
}

void TestZuLog::linesAndStderrCopy_data()
{
    QTest::addColumn<QByteArray>("setting"); // null: not set
    QTest::addColumn<bool>("copied");
    // A null array leaves the variable out of the child's environment, while the empty one in the
    // next row sets it to an empty text.
    QTest::newRow("not set") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("false") << QByteArray("False") << false;
    QTest::newRow("off") << QByteArray("off") << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("yes") << QByteArray("yes") << true;
}

// A program of its own (this one, run as a child) writes one line: the line holds its source
// file and message as they are, and goes to stderr too exactly when $ZU_LOG_STDERR asks for it.
void TestZuLog::linesAndStderrCopy()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, copied);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZU_LOG_TEST_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZU_LOG_DIR"), dir.path());
    // A value inherited from the calling shell would otherwise decide the "not set" row.
    environment.remove(QStringLiteral("ZU_LOG_STDERR"));
    if (!setting.isNull())
        environment.insert(QStringLiteral("ZU_LOG_STDERR"), QString::fromLatin1(setting));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("100% done")), copied);

    // The marks %1, %5 and %s would change if the path or message were used as a format anywhere
    // on the way.
    const QString line = QStringLiteral("src%5/x%1.cpp:7 100% done %1 %2 %s");
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("zulog_2_*.log")});
    QCOMPARE(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QVERIFY2(written.endsWith(line + QLatin1Char('\n')), qPrintable(written));
}

// Run as a child by linesAndStderrCopy: writes one line through the log and ends.
int writeOneLine()
{
    zulog::ZuToQt(zulog::KindError, "src%5/x%1.cpp", 7) << QStringLiteral("100% done %1 %2 %s");
    return 0;
}

int main(int argc, char *argv[])
{
    // Created before either part runs, because applicationFilePath needs an application object.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZU_LOG_TEST_CHILD"))
        return writeOneLine();
    TestZuLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zulog.moc"
