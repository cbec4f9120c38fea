// The pictures of the UI library are committed PNG files drawn by zuqtui_drawimages: they must be
// what the program draws, pixel for pixel, so a change of the drawing is never left half done.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The largest difference of one colour channel between two pictures of the same size; -1 when
// the sizes differ. Qt's painter may take other processor paths on another machine, which can
// move a blended edge by a level or two.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                largest = qMax(largest, qAbs(d));
        }
    }
    return largest;
}

} // namespace

class TestZuQtUIPictures : public QObject
{
    Q_OBJECT

private slots:
    void committedPicturesAreWhatTheDrawerDraws();
};

void TestZuQtUIPictures::committedPicturesAreWhatTheDrawerDraws()
{
    const QDir committed(qEnvironmentVariable("ZU_TEST_SOURCE_DIR") + QStringLiteral("/src/ZuQtUI/zuimages"));
    QVERIFY(committed.exists());
    QTemporaryDir drawn;
    QVERIFY(drawn.isValid());
    QProcess drawer;
    drawer.setProcessChannelMode(QProcess::MergedChannels);
    drawer.start(QStringLiteral(ZU_DRAW_IMAGES), {drawn.path()});
    QVERIFY(drawer.waitForFinished(60000));
    QVERIFY2(drawer.exitCode() == 0, drawer.readAll().constData());

    const QStringList pngs{QStringLiteral("*.png")};
    const QStringList names = QDir(drawn.path()).entryList(pngs, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    QCOMPARE(committed.entryList(pngs, QDir::Files, QDir::Name), names);
    for (const QString &name : names) {
        const QImage expected = QImage(committed.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage actual = QImage(QDir(drawn.path()).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!expected.isNull() && !actual.isNull(), qPrintable(name));
        const int difference = largestDifference(actual, expected);
        QVERIFY2(difference >= 0 && difference <= 2,
                 qPrintable(QStringLiteral("%1 differs from what the drawer draws (%2)").arg(name).arg(difference)));
    }
}

QTEST_GUILESS_MAIN(TestZuQtUIPictures)
#include "tst_zuqtui_pictures.moc"
