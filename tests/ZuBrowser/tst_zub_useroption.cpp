/*
 * Drives ZuBUserOption without a window: visits go in through recordVisit, appendVisit, assignFrom
 * or an XML load, a search text picks suggestions out of them, and signal counts show what a view
 * would be told. The test functions build their own option objects, so they share no state and can
 * run in any order. Where lifetime matters, a SuggestionReader stands in for QML and is created
 * after the suggestions are set but before the change under test, because it must already hold the
 * entries that the change removes.
 */
#include "ZuBTestFolder.h"
#include "ZuBUserOption.h"
#include "ZuFieldObjXml.h"

#include <QtTest>

// The user options: visits counted, the suggestions and their order, the signals, the cap of
// the visit list, and taking over another option object while QML holds suggestions.
class TestZuBUserOption : public QObject
{
    Q_OBJECT

private slots:
    void countVisit_data();
    void countVisit();
    void recordVisit();
    void flagsAndSignals();
    void suggestionsLimitAndOrder();
    void suggestionOrder_data();
    void suggestionOrder();
    void visitListKeepsTheNewest();
    void assignFromWithLiveSuggestions();
    void visitListCappedOnLoad();
    void iconUrl_data();
    void iconUrl();
    void qmlInterface();
};

namespace {

// Shows the suggestions as a QML view does: it keeps the entries it shows, and when told of a
// change it lets go of them (reading each one last time) before it takes the new ones. An entry
// freed before the change is told would be used after free, which AddressSanitizer reports.
class SuggestionReader : public QObject
{
public:
    // Takes the current suggestions at once, so the first announced change already has old entries
    // to let go of. Sender and receiver live in one thread, so read() runs inside the emit, before
    // the option's code continues.
    explicit SuggestionReader(ZuBUserOption &option)
        : m_option(option)
    {
        connect(&option, &ZuBUserOption::userOptionsAccordUrlChanged, this, [this] { read(); });
        take();
    }

    // The order matters: the old entries are read before take() replaces the pointers. Reading
    // them afterwards would only touch the new ones and miss an entry freed too early.
    void read()
    {
        ++announcements;
        for (QObject *shown : qAsConst(m_shown))
            released.append(shown->property("url").toString());
        take();
    }

    // Counts signals only; the take() in the constructor is not an announcement, so a new reader
    // starts at 0.
    int announcements = 0;
    QStringList urls;
    // Grows over the reader's whole life, while urls is rebuilt at each take().
    QStringList released;

private:
    void take()
    {
        m_shown = m_option.property("UserOptionsAccordUrl").value<QList<QObject *>>();
        urls.clear();
        for (QObject *object : qAsConst(m_shown))
            urls.append(object->property("url").toString() + QLatin1Char('|') + object->property("title").toString());
    }

    ZuBUserOption &m_option;
    // Plain pointers that the reader does not own; they are valid only until the option announces
    // a change.
    QList<QObject *> m_shown;
};

// Keeps the order of the suggestions, so comparing the result checks the ranking as well as the
// selection.
QStringList suggestedUrls(const ZuBUserOption &option)
{
    QStringList urls;
    for (const ZuBUserOptionItem *entry : option.suggestions())
        urls.append(entry->url());
    return urls;
}

} // namespace

void TestZuBUserOption::countVisit_data()
{
    // A count goes up by one until it reaches 100000000. A negative count restarts, so -5 becomes
    // 1 and not -4, and a count already above the limit is left as it is instead of being pulled
    // down.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("7") << 7 << 8;
    QTest::newRow("-5") << -5 << 1;
    QTest::newRow("limit - 1") << 99999999 << 100000000;
    QTest::newRow("limit") << 100000000 << 100000000;
    QTest::newRow("above limit") << 200000000 << 200000000;
}

void TestZuBUserOption::countVisit()
{
    QFETCH(int, before);
    QFETCH(int, after);
    ZuBUserOptionItem entry(QStringLiteral("t"), QStringLiteral("http://a/"), before);
    entry.countVisit();
    QCOMPARE(entry.visits(), after);
}

void TestZuBUserOption::recordVisit()
{
    ZuBUserOption option;
    option.recordVisit(QStringLiteral("first"), QStringLiteral("http://shop.example/a"));
    // The same address again adds no entry: it raises the first entry's count to 2 and leaves its
    // title "first". Another letter case or a trailing slash makes a different address, so four
    // calls give three entries.
    option.recordVisit(QStringLiteral("second"), QStringLiteral("http://shop.example/a"));
    option.recordVisit(QStringLiteral("upper"), QStringLiteral("http://shop.example/A"));
    option.recordVisit(QStringLiteral("slash"), QStringLiteral("http://shop.example/a/"));
    QCOMPARE(option.visitCount(), 3);
    QCOMPARE(option.visitAt(0)->visits(), 2);
    QCOMPARE(option.visitAt(0)->title(), QStringLiteral("first"));
    QCOMPARE(option.indexOfVisit(QStringLiteral("http://shop.example/A")), 1);
    QCOMPARE(option.indexOfVisit(QStringLiteral("http://shop.example/b")), -1);

    // A copy has entries of its own with the same counts; shared pointers would tie the lifetime
    // of one option's list to the other's.
    ZuBUserOption copy(option);
    QCOMPARE(copy.visitCount(), 3);
    QVERIFY(copy.visitAt(0) != option.visitAt(0));
    QCOMPARE(copy.visitAt(0)->visits(), 2);
}

void TestZuBUserOption::flagsAndSignals()
{
    ZuBUserOption option;
    QSignalSpy translate(&option, &ZuBUserOption::translateChanged);
    QSignalSpy note(&option, &ZuBUserOption::noteChanged);
    QSignalSpy close(&option, &ZuBUserOption::closeChanged);

    option.transClick(false);
    QCOMPARE(translate.count(), 1);
    option.transClick(true);
    QCOMPARE(translate.count(), 2);
    QVERIFY(option.isTranslate());

    // Both flags start out false, so setting false is no change and stays silent. Of the two
    // setNote(true) calls below only the first is announced.
    option.setNote(false);
    option.setClose(false);
    QCOMPARE(note.count(), 0);
    QCOMPARE(close.count(), 0);
    option.setNote(true);
    option.setNote(true);
    option.setClose(true);
    QCOMPARE(note.count(), 1);
    QCOMPARE(close.count(), 1);

    // Taking over: translateChanged always, the others on a change.
    ZuBUserOption other;
    other.transClick(true);
    other.setNote(true);
    // Both objects have translate and note on, and only close differs (true here, false in other).
    // So translateChanged goes from 2 to 3 without a new value, noteChanged stays at 1 and
    // closeChanged reaches 2.
    option.assignFrom(other);
    QCOMPARE(translate.count(), 3);
    QCOMPARE(note.count(), 1);
    QCOMPARE(close.count(), 2);
    QVERIFY(!option.isClose());
}

void TestZuBUserOption::suggestionsLimitAndOrder()
{
    ZuBUserOption option;
    for (int i = 0; i < 20; ++i)
        option.appendVisit(new ZuBUserOptionItem(QString(), QStringLiteral("http://shop%1.example/").arg(i), 1));
    // Added last, so it is the newest visit: it must be missing from the matches for "SHOP" but
    // come first for an empty text.
    option.appendVisit(new ZuBUserOptionItem(QString(), QStringLiteral("http://other.example/"), 1));
    QSignalSpy changed(&option, &ZuBUserOption::userOptionsAccordUrlChanged);

    option.setUserOptionsAccordUrl(QStringLiteral("SHOP"));
    QCOMPARE(changed.count(), 1);
    QStringList expected;
    // All twenty shop addresses match equally well, so age decides: 19 down to 5 fills the 15
    // places and shop0 to shop4 drop out. The upper-case text shows that case is ignored.
    for (int i = 19; i >= 5; --i)
        expected.append(QStringLiteral("http://shop%1.example/").arg(i));
    QCOMPARE(suggestedUrls(option), expected);

    // An empty text suggests the 15 most recent entries in that order.
    option.setUserOptionsAccordUrl(QString());
    QCOMPARE(option.suggestions().size(), 15);
    QCOMPARE(option.suggestions().first()->url(), QStringLiteral("http://other.example/"));

    option.setUserOptionsAccordUrl(QStringLiteral("nowhere"));
    QCOMPARE(option.suggestions().size(), 0);
    QCOMPARE(changed.count(), 3);
}

void TestZuBUserOption::suggestionOrder_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Visits are listed oldest first; suggestions start from the newest.
    QTest::newRow("start of a piece before middle of a piece")
        << QStringList({"http://a.example/shop", "http://a.example/myshop"}) << "shop"
        << QStringList({"http://a.example/shop", "http://a.example/myshop"});
    // The older address wins: its match is in piece 1, that of the newer one in piece 4.
    QTest::newRow("earlier piece first")
        << QStringList({"http://a.example/x/shop", "http://shop.example/"}) << "shop"
        << QStringList({"http://shop.example/", "http://a.example/x/shop"});
    QTest::newRow("equal keys keep newest first")
        << QStringList({"http://shop.example/1", "http://shop.example/2"}) << "shop"
        << QStringList({"http://shop.example/2", "http://shop.example/1"});
    // "p.q" contains a separator and so lies in no single piece. Both matching addresses rank
    // equal and the newer one stays first; the third does not match at all.
    QTest::newRow("text across pieces gets keys 0 0")
        << QStringList({"http://p.q/", "http://aaaa.example/p.q", "http://a.example/shop"}) << "p.q"
        << QStringList({"http://aaaa.example/p.q", "http://p.q/"});
    QTest::newRow("case-insensitive, leading separator piece")
        << QStringList({"//Shop.example/", "http://x.example/SHOPPING"}) << "shop"
        << QStringList({"//Shop.example/", "http://x.example/SHOPPING"});
    // Newest first the list begins as zzshop, ashop's rival shop.example, ashop. Ranking moves
    // shop.example to the front for its earlier piece, then ashop (offset 1) before zzshop (offset
    // 2).
    QTest::newRow("exchange order of three")
        << QStringList({"http://e.example/ashop", "http://shop.example/", "http://e.example/zzshop"}) << "shop"
        << QStringList({"http://shop.example/", "http://e.example/ashop", "http://e.example/zzshop"});
    // As 店 belongs to the piece, the match in 店shop starts at offset 1 and does not overtake the
    // newer entry.
    QTest::newRow("unicode letters are piece characters")
        << QStringList({"http://a.example/店shop", "http://a.example/_shop"}) << "shop"
        << QStringList({"http://a.example/_shop", "http://a.example/店shop"});
}

void TestZuBUserOption::suggestionOrder()
{
    QFETCH(QStringList, visits);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    ZuBUserOption option;
    for (const QString &url : visits)
        option.appendVisit(new ZuBUserOptionItem(QString(), url, 1));
    option.setUserOptionsAccordUrl(text);
    QCOMPARE(suggestedUrls(option), expected);
}

void TestZuBUserOption::visitListKeepsTheNewest()
{
    ZuBUserOption option;
    // The addresses all differ, so each call adds an entry and the list ends exactly full, with v0
    // the oldest.
    for (int i = 0; i < ZuBUserOption::MaxVisits; ++i)
        option.recordVisit(QStringLiteral("t%1").arg(i), QStringLiteral("http://v%1.example/").arg(i));
    QCOMPARE(option.visitCount(), 2000);
    option.setUserOptionsAccordUrl(QStringLiteral("v0."));
    QCOMPARE(suggestedUrls(option), QStringList({"http://v0.example/"}));

    // Must exist before the next visit: it now holds the pointer to v0, the entry that visit
    // pushes out.
    SuggestionReader reader(option);
    option.recordVisit(QStringLiteral("new"), QStringLiteral("http://new.example/"));
    QCOMPARE(option.visitCount(), 2000);
    QCOMPARE(option.visitAt(0)->url(), QStringLiteral("http://v1.example/"));
    QCOMPARE(option.visitAt(1999)->url(), QStringLiteral("http://new.example/"));
    QCOMPARE(option.indexOfVisit(QStringLiteral("http://v0.example/")), -1);
    // The dropped entry left the suggestions, and that was said while it still existed.
    QCOMPARE(reader.announcements, 1);
    QCOMPARE(reader.urls, QStringList());
    QCOMPARE(reader.released, QStringList({"http://v0.example/"}));
    QCOMPARE(option.suggestions().size(), 0);

    // Visiting a listed address again counts it and drops nothing.
    option.recordVisit(QString(), QStringLiteral("http://v1.example/"));
    QCOMPARE(option.visitCount(), 2000);
    // A repeated visit does not move the entry: v1 is still at index 0 and thus the next to be
    // dropped.
    QCOMPARE(option.visitAt(0)->visits(), 2);
    QCOMPARE(reader.announcements, 1);

    // A dropped entry that was not suggested changes nothing for QML.
    option.setUserOptionsAccordUrl(QStringLiteral("new"));
    QCOMPARE(reader.announcements, 2);
    // Pushes out v1, which is not suggested. The new address would match "new" too, but
    // suggestions are only chosen again when the text is set, so the list below still has one
    // entry.
    option.recordVisit(QString(), QStringLiteral("http://newer.example/"));
    QCOMPARE(reader.announcements, 2);
    QCOMPARE(suggestedUrls(option), QStringList({"http://new.example/"}));
}

void TestZuBUserOption::assignFromWithLiveSuggestions()
{
    ZuBUserOption option;
    for (int i = 0; i < 30; ++i)
        option.recordVisit(QStringLiteral("t%1").arg(i), QStringLiteral("http://shop%1.example/").arg(i));
    option.setUserOptionsAccordUrl(QStringLiteral("shop"));
    QCOMPARE(option.suggestions().size(), 15);

    ZuBUserOption other;
    other.recordVisit(QStringLiteral("o"), QStringLiteral("http://other.example/"));
    SuggestionReader reader(option);
    // Replaces the whole visit list, so the 15 suggested entries (shop29 down to shop15) must be
    // withdrawn and announced while they can still be read.
    option.assignFrom(other);
    QCOMPARE(reader.announcements, 1);
    QCOMPARE(reader.urls, QStringList());
    QCOMPARE(reader.released.size(), 15);
    QCOMPARE(reader.released.first(), QStringLiteral("http://shop29.example/"));
    QCOMPARE(option.visitCount(), 1);
    QCOMPARE(option.visitAt(0)->url(), QStringLiteral("http://other.example/"));
    QVERIFY(option.visitAt(0) != other.visitAt(0));

    // Without suggestions nothing is announced; taking over itself changes nothing.
    option.assignFrom(other);
    QCOMPARE(reader.announcements, 1);
    // Taking over itself must not empty the list before copying from it.
    option.assignFrom(option);
    QCOMPARE(option.visitCount(), 1);

    // Suggestions of the new list work.
    option.setUserOptionsAccordUrl(QStringLiteral("other"));
    QCOMPARE(reader.urls, QStringList({"http://other.example/|o"}));
}

void TestZuBUserOption::visitListCappedOnLoad()
{
    ZuBTestFolder folder;
    QByteArray xml = "<options><UserOPtion Translate='1' Note='0' Close='1'><UserOptions>";
    // 100 entries more than the list may hold. The oldest go, v0 to v99, which leaves 2000 entries
    // beginning with v100.
    for (int i = 0; i < 2100; ++i)
        xml += "<UserOptionsChild Title='t' Url='http://v" + QByteArray::number(i) + ".example/' Visits='1'/>";
    xml += "</UserOptions></UserOPtion></options>";
    const QString path = folder.workFile(QStringLiteral("user.config"));
    QVERIFY(ZuBTestFolder::write(path, xml));

    // The smallest root object the XML loader can fill: no fields of its own and one member
    // object. The name given to fn has to equal the element name in the XML above, odd capitals
    // included.
    struct Holder : ZuFieldsObject
    {
        ZuBUserOption option;
        void LoopFields(FieldsLooper &) const override {}
        void LoopObjects(ObjectLooper fn) const override
        {
            // LoopObjects is const, yet loading writes through it. The cast is legal because
            // holder itself is not a const object.
            auto *member = const_cast<ZuBUserOption *>(&option);
            ZuFieldsObjectProxyT<ZuBUserOption> proxy(member);
            fn(QStringLiteral("UserOPtion"), proxy, ZuValueMemberCreator(member));
        }
    } holder;
    QVERIFY(ZuFieldObjXml::loadFromXml(path, holder, QStringLiteral("options")));
    QCOMPARE(holder.option.visitCount(), 2000);
    QCOMPARE(holder.option.visitAt(0)->url(), QStringLiteral("http://v100.example/"));
    QVERIFY(holder.option.isTranslate());
    QVERIFY(holder.option.isClose());
}

void TestZuBUserOption::iconUrl_data()
{
    // Only the host remains of an address: scheme, port, path and query go, and a Unicode host
    // keeps its letters instead of becoming an xn-- name. An address without a host gives an empty
    // text.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << "http://shop.example:8080/a?b" << "shop.example";
    QTest::newRow("unicode host") << QString::fromUtf8("http://例子.cn/") << QString::fromUtf8("例子.cn");
    QTest::newRow("no host") << "about:blank" << "";
    QTest::newRow("empty") << "" << "";
}

void TestZuBUserOption::iconUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    const ZuBUserOptionItem entry(QStringLiteral("t"), url, 1);
    QCOMPARE(entry.iconUrl(), host);
    QCOMPARE(entry.property("iconUrl").toString(), host);
}

void TestZuBUserOption::qmlInterface()
{
    ZuBUserOption option;
    const QMetaObject *meta = option.metaObject();
    // QML binds by these names, so renaming a property breaks it without a compile error. A notify
    // signal keeps bindings fresh, and being read-only leaves changes to the invokable methods.
    for (const char *name : {"IsTranslate", "IsNote", "IsClose", "UserOptionsAccordUrl"}) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.hasNotifySignal() && !property.isWritable(), name);
    }
    QVERIFY(meta->indexOfMethod("transClick(bool)") >= 0);
    // Qt normalises signatures, so a const QString & parameter is looked up as plain QString.
    QVERIFY(meta->indexOfMethod("setUserOptionsAccordUrl(QString)") >= 0);
    QVERIFY(QMetaObject::invokeMethod(&option, "transClick", Q_ARG(bool, true)));
    QCOMPARE(option.property("IsTranslate").toBool(), true);
}

QTEST_GUILESS_MAIN(TestZuBUserOption)
#include "tst_zub_useroption.moc"
