/*
 * Calls into the probe library and checks that what comes back keeps its identity here: exceptions
 * are caught by type, the singleton has one address, and a record can be cast to its real type.
 * The singleton test depends on order, as the library must fill the factory before this side asks
 * for it.
 */
#include "CrossLibProbe.h"
#include "ZuIOException.h"

#include <QtTest>

namespace {
// Leaves the factory as it is, so a shape created on this side can only come from the library's
// registration.
void registerNothing(ZuFactory<ProbeKind, ProbeShape> &) {}
} // namespace

class TestCrossLibrary : public QObject
{
    Q_OBJECT

private slots:
    void exceptionsCrossLibraries();
    void singletonIsSharedByLibraries();
    void dynamicCastOfForeignRecords();
};

void TestCrossLibrary::exceptionsCrossLibraries()
{
    const QString message = QStringLiteral("读写失败：文件.bin");
    try {
        ProbeThrowIO(message);
        QFAIL("no exception");
    } catch (const ZuIOException &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    try {
        ProbeThrowIO(message);
    } catch (const ZuException &e) { // caught by its base
        QCOMPARE(e.message(), message);
        // Success ends here; going on would reach QFAIL.
        return;
    }
    QFAIL("not caught by the base class");
}

void TestCrossLibrary::singletonIsSharedByLibraries()
{
    ProbeFactory *inLibrary = ProbeFactoryInLibrary(); // filled by the library's own function
    ProbeFactory &here = ProbeFactory::Instance(registerNothing);
    QCOMPARE(&here, inLibrary);
    std::unique_ptr<ProbeShape> shape(here.Create(ProbeTriangle));
    QVERIFY(shape);
    QCOMPARE(shape->sides(), 3);
}

void TestCrossLibrary::dynamicCastOfForeignRecords()
{
    std::unique_ptr<ZuFieldsObject> record(ProbeMakeRecord(7));
    auto *typed = dynamic_cast<ProbeRecord *>(record.get());
    QVERIFY(typed);
    QCOMPARE(typed->value, 7);

    // The list proxy, compiled here, accepts a record made in the other library.
    QList<ProbeRecord *> list;
    ZuFieldsObjectArrayProxyT<QList<ProbeRecord *>> proxy(&list);
    // The static_cast is valid because ProbeMakeRecord creates a ProbeRecord.
    ZuFieldsObjectProxyT<ProbeRecord *> item(static_cast<ProbeRecord *>(ProbeMakeRecord(9)));
    proxy.Append(item);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]->value, 9);
    // The list holds plain pointers and does not delete its records itself.
    qDeleteAll(list);
}

QTEST_GUILESS_MAIN(TestCrossLibrary)
#include "tst_crosslibrary.moc"
