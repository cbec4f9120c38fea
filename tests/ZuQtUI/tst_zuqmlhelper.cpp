// The process-wide helper of the file views (file-type pictures and their cache, icon size,
// tool tip delay) and the keyed timer under it.
#include "FileMD5.h"
#include "ZuFileTypeIcon.h"
#include "ZuQMLHelper.h"
#include "ZuQuickTestMain.h"
#include "ZuTimer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Sorted by name, so that two lists taken at different times can be compared as a whole.
QStringList cacheFiles()
{
    return QDir(ZuQMLHelper::instance()->GetCacheFolder()).entryList(QDir::Files, QDir::Name);
}

// The MD5 name rule of the cache: the file's content hashes to its name.
bool isCachedPicture(const QString &path)
{
    // An empty path is refused by isAbsolute() before anything is read. A missing or damaged file
    // fails as well, since an image that cannot be loaded has no 256 x 256 size.
    QFileInfo info(path);
    return info.isAbsolute() && info.absolutePath() == ZuQMLHelper::instance()->GetCacheFolder()
        && FileMD5(path).GetMD5Str() + ".png" == info.fileName() && QImage(path).size() == QSize(256, 256);
}

// Records the waits that run out, in the test's thread (the timer emits in its own thread).
class WaitRecorder : public QObject
{
public:
    // With this as the context object the connection is queued across threads, so keys is written
    // only in the recorder's own thread. The price is that a key arrives only once that thread
    // handles its posted events.
    WaitRecorder()
    {
        connect(ZuTimer::instance(), &ZuTimer::waitOut, this, [this](const QString &key) { keys << key; });
    }
    QStringList keys;
};

// Counts the pictures asked of the icon source while it lives.
class CountingSource
{
public:
    // The lambda keeps a pointer to this object, so the source must be taken out before the object
    // dies. What inner returns is passed on unchanged: with the default the real pictures are
    // still drawn, and another inner can stand in for a failing source.
    explicit CountingSource(ZuFileTypeIcon::Source inner = &ZuFileTypeIcon::builtIn)
    {
        ZuFileTypeIcon::setSource([this, inner](const QString &ext, bool folder) {
            ++asked[folder ? QStringLiteral("<folder>") : ext];
            return inner(ext, folder);
        });
    }
    // Installs an empty source instead of the one that was set before, so two of these objects
    // must not be nested.
    ~CountingSource() { ZuFileTypeIcon::setSource({}); }
    QMap<QString, int> asked;
};

} // namespace

// The slots run in the order they are declared and share one process-wide helper with one cache. A
// type drawn in one slot therefore counts as already drawn in the later ones, and each slot that
// expects a drawing needs an extension of its own.
class TestZuQMLHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cacheFolderMadeAfresh();
    void picturesOfFileTypes_data();
    void picturesOfFileTypes();
    void identicalPicturesShareOneFile();
    void failedPictureIsRemembered();
    void damagedCacheFileIsRedrawn();
    void iconOfAnyIcon();
    void iconSizeBounds_data();
    void iconSizeBounds();
    void tipsShowAfterTheirDelay();
    void tipsStoppedInTimeStayHidden();
    void timerWaits();
    void timerReceiverMayRearmAtOnce();

private:
    QTemporaryDir m_work;
};

void TestZuQMLHelper::initTestCase()
{
    // The cache folder is expected under the current directory, so the directory is changed before
    // this class first asks for the helper. The old folder and the stale file are planted for
    // cacheFolderMadeAfresh() to find gone.
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
    QVERIFY(QDir().mkpath("ZuSystem/QMLTemp/old"));
    QFile stale("ZuSystem/QMLTemp/stale.png");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("left from an earlier run");
}

void TestZuQMLHelper::cacheFolderMadeAfresh()
{
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    QCOMPARE(helper->GetCacheFolder(), QDir(m_work.path()).absoluteFilePath("ZuSystem/QMLTemp"));
    QVERIFY(!QFile::exists("ZuSystem/QMLTemp/stale.png"));
    QVERIFY(!QFile::exists("ZuSystem/QMLTemp/old"));

    // The common types and the folder are drawn at once, and served from the cache from then on.
    CountingSource source;
    // The counting source is installed after the helper was made. If it is never asked here, these
    // pictures came from the cache and were not drawn by these calls.
    for (const char *ext : {"zip", "rar", "doc", "docx", "pdf", "xls", "xlsx", "ppt", "pptx", "txt"})
        QVERIFY2(isCachedPicture(helper->GetExtImageByExtension(ext)), ext);
    QVERIFY(isCachedPicture(helper->GetExtImage(QFileIconProvider::Folder)));
    QVERIFY(source.asked.isEmpty());
    QVERIFY(!cacheFiles().isEmpty());
}

void TestZuQMLHelper::picturesOfFileTypes_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("drawn");

    // The drawn column counts the requests that reach the icon source. PDF was drawn when the
    // helper started, so three spellings of it need 0, while MP3 and mp3 together need 1.
    QTest::newRow("made at start, any case") << QStringList{"PDF", "pdf", "Pdf"} << 0;
    QTest::newRow("new type, once for both cases") << QStringList{"MP3", "mp3"} << 1;
    QTest::newRow("picture type") << QStringList{"png", "png"} << 1;
    QTest::newRow("unknown type") << QStringList{"zzqx", "ZZQX"} << 1;
    QTest::newRow("no extension") << QStringList{"", ""} << 1;
    // Only the part after the last dot counts, in any case: Report.V2.Xlsm and notes.xlsm both end
    // up as xlsm and share one drawing.
    QTest::newRow("path") << QStringList{"/data/Report.V2.Xlsm", "notes.xlsm"} << 1;
}

// Every type gets a picture, drawn once per run and kept under the MD5 of its content.
void TestZuQMLHelper::picturesOfFileTypes()
{
    QFETCH(QStringList, asked);
    QFETCH(int, drawn);

    ZuQMLHelper *helper = ZuQMLHelper::instance();
    CountingSource source;
    QStringList paths;
    for (const QString &ext : asked) {
        // An entry with a dot is taken as a file name or path, one without a dot as a bare
        // extension, so the rows exercise both ways into the cache.
        paths << (ext.contains('.') ? helper->GetExtImage(ext) : helper->GetExtImageByExtension(ext));
        QVERIFY2(isCachedPicture(paths.last()), qPrintable(paths.last()));
    }
    const QStringList files = cacheFiles();
    // The set drops equal paths, so a size of 1 means that all spellings in the row led to the
    // same file.
    QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 1);
    int asks = 0;
    for (int n : qAsConst(source.asked))
        asks += n;
    QCOMPARE(asks, drawn);

    // Asking again changes nothing on disk.
    for (const QString &ext : asked)
        helper->GetExtImage("x." + ext);
    QCOMPARE(cacheFiles(), files);
}

void TestZuQMLHelper::identicalPicturesShareOneFile()
{
    QPixmap red(48, 48);
    red.fill(Qt::red);
    ZuFileTypeIcon::setSource([red](const QString &, bool) { return red; });
    const QString first = ZuQMLHelper::instance()->GetExtImageByExtension("same1");
    const QString second = ZuQMLHelper::instance()->GetExtImageByExtension("same2");
    // Reset before the checks, because a failing check returns at once and would leave the red
    // source in place for the slots that follow.
    ZuFileTypeIcon::setSource({});
    QVERIFY(isCachedPicture(first));
    QCOMPARE(second, first);
    // The 48 x 48 picture has become a 256 x 256 file, and (128, 128) is a pixel at its centre.
    QCOMPARE(QImage(first).pixelColor(128, 128), QColor(Qt::red));
}

void TestZuQMLHelper::failedPictureIsRemembered()
{
    CountingSource source([](const QString &, bool) { return QPixmap(); });
    QCOMPARE(ZuQMLHelper::instance()->GetExtImageByExtension("nopicture"), QString());
    QCOMPARE(ZuQMLHelper::instance()->GetExtImageByExtension("NoPicture"), QString());
    // The empty result is remembered too: the second request, in another case, does not ask the
    // source again. The key also shows that the source is given the extension in lower case.
    QCOMPARE(source.asked.value("nopicture"), 1);
}

void TestZuQMLHelper::damagedCacheFileIsRedrawn()
{
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    const QString path = helper->GetExtImageByExtension("txt");
    const QByteArray intact = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!intact.isEmpty());

    {
        // The inner block closes the file, which writes the text out to disk before the helper
        // looks at it again.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture any more");
    }
    // The redrawn picture has the same content and so the same MD5 name, which is why the path
    // must not change. The check after it reads the file and would fail if the damaged text were
    // still there.
    QCOMPARE(helper->GetExtImageByExtension("txt"), path);
    QVERIFY(isCachedPicture(path));

    QVERIFY(QFile::remove(path));
    QCOMPARE(helper->GetExtImageByExtension("TXT"), path);
    QVERIFY(isCachedPicture(path));
}

void TestZuQMLHelper::iconOfAnyIcon()
{
    QPixmap blue(64, 64);
    blue.fill(Qt::blue);
    const QString path = ZuQMLHelper::instance()->GetImage(QIcon(blue));
    QVERIFY(isCachedPicture(path));
    // A second QIcon object made from the same pixmap gets the same file, since the name depends
    // on the picture and not on the icon object.
    QCOMPARE(ZuQMLHelper::instance()->GetImage(QIcon(blue)), path);
    QCOMPARE(ZuQMLHelper::instance()->GetExtImage(QFileIconProvider::Computer), QString());
}

void TestZuQMLHelper::iconSizeBounds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("grow");
    QTest::addColumn<int>("size");

    QTest::newRow("grows by 10") << 150 << true << 160;
    // Steps are cut off at the bounds: 595 + 10 would be 605 and becomes 600, and 115 - 10 would
    // be 105 and becomes 110.
    QTest::newRow("grows to 600") << 595 << true << 600;
    QTest::newRow("stays at 600") << 600 << true << 600;
    QTest::newRow("shrinks by 10") << 150 << false << 140;
    QTest::newRow("shrinks to 110") << 115 << false << 110;
    QTest::newRow("stays at 110") << 110 << false << 110;
}

void TestZuQMLHelper::iconSizeBounds()
{
    QFETCH(int, start);
    QFETCH(bool, grow);
    QFETCH(int, size);

    ZuQMLHelper *helper = ZuQMLHelper::instance();
    QSignalSpy changed(helper, &ZuQMLHelper::onIconSizeChanged);
    helper->SetIconSize(start);
    QCOMPARE(changed.count(), 0);
    grow ? helper->AddIconSize() : helper->CutIconSize();
    QCOMPARE(helper->GetIconSize(), size);
    QCOMPARE(helper->property("iconSize").toInt(), size);
    // AddIconSize() and CutIconSize() emit once even when the size stays at its bound, as in the
    // rows that start at 600 and 110. SetIconSize() emits nothing, before or after.
    QCOMPARE(changed.count(), 1);

    helper->SetIconSize(1000); // stored as given
    QCOMPARE(helper->GetIconSize(), 1000);
    QCOMPARE(changed.count(), 1);
}

void TestZuQMLHelper::tipsShowAfterTheirDelay()
{
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    helper->setTipsVisible(false);
    QElapsedTimer clock;
    clock.start();
    helper->beginTipsWait();
    QTRY_VERIFY_WITH_TIMEOUT(helper->IsTipsVisible(), 3000);
    // Only the lower limit is tight. A tip that shows before 790 ms fails, while the 3000 ms above
    // leave room for a slow machine.
    QVERIFY2(clock.elapsed() >= 790, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(helper->property("tipsVisibale").toBool());
}

void TestZuQMLHelper::tipsStoppedInTimeStayHidden()
{
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    helper->setTipsVisible(false);
    QSignalSpy changed(helper, &ZuQMLHelper::onTipsVisibleChanged);
    helper->beginTipsWait();
    QTest::qWait(100);
    helper->stopTipsWait();
    // Stopping the wait emits one change although the tip was never shown. The 900 ms that follow
    // take the total past the delay, so a wait that was not really stopped would show the tip and
    // raise the count.
    QCOMPARE(changed.count(), 1);
    QTest::qWait(900);
    QVERIFY(!helper->IsTipsVisible());
    QCOMPARE(changed.count(), 1);
}

// The timer is driven tick by tick here, so nothing depends on how fast a busy machine runs it.
void TestZuQMLHelper::timerWaits()
{
    ZuTimer *timer = ZuTimer::instance();
    timer->SetManualTicksForTests(true);
    // The guard also runs when a failing check leaves the function early, so the shared timer does
    // not stay in manual mode.
    const auto restore = qScopeGuard([timer] { timer->SetManualTicksForTests(false); });
    WaitRecorder recorder;
    // Hands over the queued calls now. Without it, a check that nothing more ran out could pass
    // just because the key had not arrived yet.
    const auto delivered = [] { QCoreApplication::sendPostedEvents(); };

    timer->waitTime("now", 0);
    timer->TickForTests(1);
    QTRY_COMPARE(recorder.keys, QStringList{"now"});

    // A pending wait armed again restarts and still runs out once; a removed one never does.
    timer->waitTime("again", 60);
    timer->waitTime("gone", 200);
    // Three ticks bring "again" from 60 to 30. Had the next call not restarted it, the six ticks
    // after it would take it to -30 and it would run out too early.
    timer->TickForTests(3);
    timer->waitTime("again", 60);
    timer->removeWaitTime("gone");
    timer->TickForTests(6); // 60 ms left after six ticks of 10: not yet below zero
    delivered();
    QCOMPARE(recorder.keys, QStringList{"now"});
    timer->TickForTests(1);
    QTRY_COMPARE(recorder.keys, (QStringList{"now", "again"}));
    // Thirty more ticks make 40 since "gone" was armed with 200, far more than it needs, so its
    // absence proves the removal.
    timer->TickForTests(30);
    delivered();
    QCOMPARE(recorder.keys, (QStringList{"now", "again"}));
}

// waitOut is emitted outside the timer's lock, so a receiver in the timer's thread may arm a
// wait at once.
void TestZuQMLHelper::timerReceiverMayRearmAtOnce()
{
    ZuTimer *timer = ZuTimer::instance();
    timer->SetManualTicksForTests(true);
    const auto restore = qScopeGuard([timer] { timer->SetManualTicksForTests(false); });
    WaitRecorder recorder;
    // The direct connection runs the lambda inside the emit, in the emitting thread, which is the
    // case to be tested. The first tick runs out "first" and arms "second", and the second tick
    // runs that out.
    const auto connection = connect(timer, &ZuTimer::waitOut, timer, [timer](const QString &key) {
        if (key == QLatin1String("first"))
            timer->waitTime("second", 0);
    }, Qt::DirectConnection);
    timer->waitTime("first", 0);
    timer->TickForTests(2);
    QTRY_COMPARE(recorder.keys, (QStringList{"first", "second"}));
    disconnect(connection);
}

ZU_QUICK_TEST_MAIN(TestZuQMLHelper)
#include "tst_zuqmlhelper.moc"
