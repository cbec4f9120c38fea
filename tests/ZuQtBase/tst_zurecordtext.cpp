#include "ZuFieldTraits.h"
#include "ZuLocalTimeZone.h"

#include <QRandomGenerator>
#include <QtTest>

// The records' date-time text is written and read by the base library's own code, not Qt's
// general formatter and parser: it must give exactly what Qt gives, value by value, also around
// daylight-saving changes (this test also runs in a zone that has them). And the zone is read
// once per process.
using Traits = ZuFieldTraits<QDateTime>;

namespace {

const QString Format = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Both date-times the same in every way a caller can see.
bool Same(const QDateTime &a, const QDateTime &b, QString *why)
{
    const auto describe = [](const QDateTime &d) {
        return QStringLiteral("%1 valid %2 spec %3 %4 / %5")
            .arg(d.toString(Qt::ISODate)).arg(d.isValid()).arg(int(d.timeSpec()))
            .arg(d.date().toString(Qt::ISODate), d.time().toString(Qt::ISODate));
    };
    const bool same = a.isValid() == b.isValid() && a.timeSpec() == b.timeSpec()
                      && a.date() == b.date() && a.time() == b.time()
                      && a.toString(Qt::ISODate) == b.toString(Qt::ISODate)
                      && (!a.isValid() || a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch());
    if (!same)
        *why = describe(a) + QStringLiteral(" vs ") + describe(b);
    return same;
}

QDateTime Read(const QString &text)
{
    QDateTime value;
    Traits::FromString(text, value);
    return value;
}

} // namespace

class TestZuRecordText : public QObject
{
    Q_OBJECT

private slots:
    void zoneIsReadOnce();
    void textsReadAsQtReadsThem_data();
    void textsReadAsQtReadsThem();
    void valuesWrittenAsQtWritesThem();
    void manyValuesBothWays();
};

void TestZuRecordText::zoneIsReadOnce()
{
    // Started without TZ: the library gave the process the system's default zone by name, so
    // the C library reads it once. Started with one: it is kept.
    const QByteArray atStart = ZuLocalTimeZone::TzAtStart();
    QCOMPARE(qgetenv("TZ"), atStart.isEmpty() ? QByteArray(":/etc/localtime") : atStart);
}

void TestZuRecordText::textsReadAsQtReadsThem_data()
{
    QTest::addColumn<QString>("text");

    for (const char *text : {"2014-07-01 08:05:09", "2014-07-01T08:05:09", "0001-01-01 00:00:00",
                             "9999-12-31 23:59:59", "2016-02-29 12:00:00",
                             // Daylight-saving changes in Europe: a missing and a doubled hour.
                             "2021-03-28 02:30:00", "2021-10-31 02:30:00", "2021-03-28 01:59:59",
                             "2021-03-28 03:00:00", "2021-10-31 03:00:00",
                             // Not the records' own text: left to Qt's parser.
                             "2015-02-29 10:00:00", "2015-13-01 00:00:00", "2015-01-01 24:00:00",
                             "2015-01-01 23:60:00", "2015-01-01 23:00:60", "0000-01-01 00:00:00",
                             "2015-01-01x10:00:00", "2015/01/01 10:00:00", "2015-01-01 10.00.00",
                             "2015-01-01 10:00:0a", "+015-01-01 10:00:00", "2015-01-01 10:00:00 ",
                             " 2015-01-01 10:00:00", "2015-01-01 10:00", "2015-01-01",
                             "2015-01-01T10:00:00Z", "2015-01-01T10:00:00+08:00",
                             "2015-01-01T10:00:00.123", "", "rubbish"})
        QTest::newRow(text) << QString::fromLatin1(text);
    QTest::newRow("full-width digits") << QStringLiteral("２０１５-01-01 10:00:00");
}

void TestZuRecordText::textsReadAsQtReadsThem()
{
    QFETCH(QString, text);
    QString why;
    QVERIFY2(Same(Read(text), QDateTime::fromString(text, Qt::ISODate), &why), qPrintable(why));
}

void TestZuRecordText::valuesWrittenAsQtWritesThem()
{
    const QList<QDateTime> values{QDateTime(), QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9)),
                                  QDateTime(QDate(1, 1, 1), QTime(0, 0, 0)),
                                  QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)),
                                  QDateTime(QDate(10000, 1, 1), QTime(0, 0, 0)),
                                  QDateTime(QDate(-5, 3, 4), QTime(5, 6, 7)),
                                  QDateTime(QDate(2021, 3, 28), QTime(2, 30, 0)),
                                  QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9), Qt::UTC),
                                  QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9), Qt::OffsetFromUTC, 3600),
                                  QDateTime(QDate(2014, 7, 1), QTime())};
    for (const QDateTime &value : values)
        QCOMPARE(Traits::ToString(value), value.toString(Format));
}

void TestZuRecordText::manyValuesBothWays()
{
    // Every hour of three years with daylight-saving changes, and random seconds over a wide
    // span: written as Qt writes them, read back as Qt reads the text.
    QList<QDateTime> values;
    for (QDateTime hour(QDate(2019, 1, 1), QTime(0, 0, 0), Qt::UTC); hour.date().year() < 2022;
         hour = hour.addSecs(3600)) {
        values.append(hour.toLocalTime());
        values.append(QDateTime(hour.date(), hour.time().addSecs(1799)));
    }
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i)
        values.append(QDateTime(QDate(1601, 1, 1).addDays(random.bounded(200000)),
                                QTime(0, 0, 0).addSecs(random.bounded(86400))));
    for (const QDateTime &value : qAsConst(values)) {
        const QString text = Traits::ToString(value);
        QCOMPARE(text, value.toString(Format));
        QString why;
        QVERIFY2(Same(Read(text), QDateTime::fromString(text, Qt::ISODate), &why), qPrintable(why));
    }
}

QTEST_APPLESS_MAIN(TestZuRecordText)
#include "tst_zurecordtext.moc"
