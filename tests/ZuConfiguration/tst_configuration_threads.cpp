/*
 * Three threads share one work site: one alternates a text property between two known values, one
 * runs scripts that copy it into a second property, and one reads both back by several routes.
 * Each value read is compared with the two known texts and tallied in atomic counters, which the
 * main thread judges after joining the threads.
 */
#include "ZuConfigTestSite.h"
#include "ZuException.h"
#include "ZuScript.h"
#include "ZuAProperty.h"

#include <QDomDocument>

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace zuconfiguration;
using namespace zutest;

// The host, a script and a reader work on one text property at the same time: every value read
// must be one that was written, whole.
class TestConfigurationThreads : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreReadWhole();
};

void TestConfigurationThreads::valuesAreReadWhole()
{
    const QString first(4096, QLatin1Char('a'));
    // Both texts have 4096 characters and differ at every position, so a mix matches neither: 2048
    // of a followed by 2048 of c counts as torn.
    const QString second = QString(2048, QLatin1Char('b')) + QString(2048, QLatin1Char('c'));
    ZuConfigTestSite fixture;
    const QSharedPointer<ZuIProperty> text = fixture.Add(StringProperty, QStringLiteral("t"), first);
    const QSharedPointer<ZuIProperty> copy = fixture.Add(StringProperty, QStringLiteral("copy"), first);
    const ZuIdentify textId(QStringLiteral(".COM1.t"));

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    const auto check = [&](const QString &value) {
        ++reads;
        if (value != first && value != second)
            ++torn;
    };

    const int rounds = 200;
    std::unique_ptr<QThread> host(QThread::create([&] {
        // Even turns write second, so the first of the 2000 writes already changes the value.
        for (int i = 0; i < rounds * 10; ++i)
            fixture.site.SetPropertyValue(textId, i % 2 ? first : second);
    }));
    std::unique_ptr<QThread> script(QThread::create([&] {
        for (int i = 0; i < rounds && !stop; ++i) {
            try {
                ZuScript run(&fixture.site, fixture.device.data(), true, false);
                check(run.Run(QStringLiteral("copy = t; return t;")).toString());
            } catch (const ZuException &) {
                // A failed run never reaches check, so it is counted here or it would go
                // unnoticed.
                ++failures;
            }
        }
    }));
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            check(text->GetValueString());
            check(text->CloneValueField()->ToString());
            check(copy->GetValueString());
            QDomDocument document;
            QDomElement element = document.createElement(QStringLiteral("Property"));
            text.dynamicCast<ZuAProperty>()->ToXml(element);
            check(element.attribute(QStringLiteral("Value")));
        }
    }));

    host->start();
    script->start();
    reader->start();
    QVERIFY(host->wait(60000));
    QVERIFY(script->wait(60000));
    // The reader loops until this is set, so it must come before the reader's wait.
    stop = true;
    QVERIFY(reader->wait(60000));

    QCOMPARE(failures.load(), 0);
    QCOMPARE(torn.load(), 0);
    // The script accounts for exactly 200 reads when none fail, so more than that proves the
    // reader ran too.
    QVERIFY(reads.load() > rounds);
}

QTEST_MAIN(TestConfigurationThreads)
#include "tst_configuration_threads.moc"
