#include "TestRecords.h"
#include "ZuException.h"
#include "ZuFieldObjXml.h"
#include "ZuTestChild.h"
#include "ZuXmlWriter.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <utility>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

void fill(NestedRecord &r, int seed)
{
    r.l = 9007199254740993L + seed;
    r.i = -42 - seed;
    r.s = QStringLiteral("名称 <&> \"引号\" %1").arg(seed);
    r.dt = QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9, 750)); // milliseconds are not kept
    r.id = QUuid::createUuid();
    r.d = 3.14159265358979;
    r.f = 2.718281f;
    r.sh = short(-300 + seed);
    r.b = seed % 2 == 0;
    r.bytes = QByteArray("bin\xe9\xff");
    r.origin = PointRecord(seed, QStringLiteral("原点"));
    r.points = {new PointRecord(1, QStringLiteral("一")), new PointRecord(2, QStringLiteral("二"))};
}

// The same content in every process: fill's, with a fixed identifier and the pointer member.
void fillFixed(NestedRecord &r)
{
    fill(r, 5);
    r.id = QUuid(QStringLiteral("{0b6f3c52-8d1e-4c59-9a55-7f0e2d6b1a33}"));
    r.extra = new PointRecord(77, QStringLiteral("额外"));
}

// Where in text each name's attribute (` name="`) begins, in the order of names; -1 for a missing one.
QList<int> attributePositions(const QByteArray &text, const QList<QString> &names)
{
    QList<int> positions;
    for (const QString &name : names)
        positions.append(text.indexOf(' ' + name.toUtf8() + "=\""));
    return positions;
}

// What QDom itself writes for document with a UTF-8 text stream, as the records' files were written.
QByteArray savedByQDom(const QDomDocument &document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextStream stream(&buffer);
    stream.setCodec("UTF-8");
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();
    return bytes;
}

// A document of elements with one attribute at most each, value in every place a text can take:
// attributes, text, text beside elements.
QDomDocument sampleDocument(const QString &value)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version='1.0' encoding='UTF-8'")));
    QDomElement root = document.createElement(QStringLiteral("options"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("a"), value);
    const auto child = [&document](QDomElement parent, const QString &tag) {
        QDomElement element = document.createElement(tag);
        parent.appendChild(element);
        return element;
    };
    child(root, QStringLiteral("Empty"));
    QDomElement list = child(root, QStringLiteral("Points"));
    child(list, QStringLiteral("PointsChild")).setAttribute(QStringLiteral("名"), value);
    QDomElement deeper = child(child(list, QStringLiteral("PointsChild")), QStringLiteral("Deeper"));
    child(deeper, QStringLiteral("Deepest"));
    child(root, QStringLiteral("Text")).appendChild(document.createTextNode(value + QStringLiteral(" \"")));
    QDomElement mixed = child(root, QStringLiteral("Mixed"));
    mixed.appendChild(document.createTextNode(QStringLiteral("before ") + value));
    child(mixed, QStringLiteral("Inside")).appendChild(document.createTextNode(value));
    child(mixed, QStringLiteral("Next"));
    mixed.appendChild(document.createTextNode(QStringLiteral("after")));
    child(root, QStringLiteral("Last"));
    return document;
}

// A record that also keeps a text as the content of a child element "Note", as a record may in
// its own ToXml.
struct NotedRecord : NestedRecord
{
    QString note;

    bool ToXml(QDomElement &element) const override
    {
        NestedRecord::ToXml(element);
        QDomDocument document = element.ownerDocument();
        QDomElement child = document.createElement(QStringLiteral("Note"));
        child.appendChild(document.createTextNode(note));
        element.appendChild(child);
        return true;
    }

    bool FromXml(const QDomElement &element) override
    {
        NestedRecord::FromXml(element);
        note = element.firstChildElement(QStringLiteral("Note")).text();
        return true;
    }
};

// Every field's text form: what the XML file carries.
QStringList texts(const ZuFieldsObject &r)
{
    QStringList result;
    for (const ZuFieldPtr &f : r.Fields())
        result << f->GetName() + QLatin1Char('=') + f->ToString();
    return result;
}

} // namespace

class TestZuFieldsObject : public QObject
{
    Q_OBJECT

private slots:
    void fieldNames();
    void xmlRoundTrip_data();
    void xmlRoundTrip();
    void xmlLayout();
    void readingRules();
    void booleansFromXml_data();
    void booleansFromXml();
    void creatorMustReturnTheMember();
    void malformedFileChangesNothing_data();
    void malformedFileChangesNothing();
    void saveFailuresLeaveTheOldFile();
    void writtenAsQDomWritesIt_data();
    void writtenAsQDomWritesIt();
    void everyCharacterLoadsBack_data();
    void everyCharacterLoadsBack();
    void saveForParent();
    void sameBytesInEveryProcess();
    void differentAndUpdateFields();
    void sqlBindAndRead();
};

void TestZuFieldsObject::fieldNames()
{
    const PointRecord p;
    QCOMPARE(p.FieldSize(), 2);
    QCOMPARE(p.GetFieldNameList(), (QList<QString>{QStringLiteral("x"), QStringLiteral("label")}));
    QCOMPARE(p.FormatFieldNameList(), QStringLiteral("x,label"));

    // A looper that answers false stops the record after the first field.
    int seen = 0;
    auto looper = ZuMakeLooper([&seen](ZuFieldPtr &) { ++seen; return false; });
    AllTypesRecord().LoopFields(looper);
    QCOMPARE(seen, 1);
}

void TestZuFieldsObject::xmlRoundTrip_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("withExtra");
    QTest::addColumn<int>("pointCount");
    QTest::newRow("full") << 2 << true << 2;
    QTest::newRow("no pointer member") << 3 << false << 2;
    QTest::newRow("empty list") << 4 << true << 0;
}

void TestZuFieldsObject::xmlRoundTrip()
{
    QFETCH(int, seed);
    QFETCH(bool, withExtra);
    QFETCH(int, pointCount);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.xml"));

    NestedRecord saved;
    fill(saved, seed);
    if (withExtra)
        saved.extra = new PointRecord(77, QStringLiteral("额外"));
    while (saved.points.size() > pointCount)
        delete saved.points.takeLast();
    QVERIFY(ZuFieldObjXml::saveToXml(path, saved, QStringLiteral("options")));

    NestedRecord loaded;
    if (withExtra)
        loaded.extra = new PointRecord; // a pointer member is filled in place
    QVERIFY(ZuFieldObjXml::loadFromXml(path, loaded, QStringLiteral("options")));

    QCOMPARE(texts(loaded), texts(saved));
    QCOMPARE(loaded.dt, QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9)));
    QCOMPARE(loaded.id, saved.id);
    QCOMPARE(loaded.l, saved.l);
    QCOMPARE(loaded.bytes, saved.bytes);
    QCOMPARE(texts(loaded.origin), texts(saved.origin));
    QCOMPARE(loaded.points.size(), pointCount);
    for (int i = 0; i < pointCount; ++i)
        QCOMPARE(texts(*loaded.points[i]), texts(*saved.points[i]));
    if (withExtra)
        QCOMPARE(loaded.extra->label, QStringLiteral("额外"));
    else
        QVERIFY(!loaded.extra);
}

namespace {

// A record that names one field twice, and whose own ToXml adds attributes past its fields.
struct RepeatingRecord : ZuFieldsObject
{
    int a = 1;
    int b = 2;

    void LoopFields(FieldsLooper &looper) const override
    {
        looper.Visit(QStringLiteral("b"), b) && looper.Visit(QStringLiteral("a"), a)
            && looper.Visit(QStringLiteral("b"), b);
    }

    bool ToXml(QDomElement &element) const override
    {
        ZuFieldsObject::ToXml(element);
        element.setAttribute(QStringLiteral("zeta"), QStringLiteral("z"));
        element.setAttribute(QStringLiteral("alpha"), QStringLiteral("y"));
        return true;
    }
};

} // namespace

void TestZuFieldsObject::xmlLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    NestedRecord r;
    fill(r, 1);
    QVERIFY(ZuFieldObjXml::saveToXml(path, r, QStringLiteral("options")));

    const QByteArray bytes = readFile(path);
    const QRegularExpression declaration(QStringLiteral("^<\\?xml version=['\"]1\\.0['\"] encoding=['\"]UTF-8['\"]\\?>\n<options "));
    QVERIFY(declaration.match(QString::fromUtf8(bytes)).hasMatch());
    QVERIFY(!bytes.startsWith("\xef\xbb\xbf")); // no byte-order mark
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.contains("\n    <Points>\n        <PointsChild "));

    QDomDocument doc;
    QVERIFY(doc.setContent(bytes));
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.attributes().count(), 10);
    QCOMPARE(root.attribute(QStringLiteral("b")), QStringLiteral("0"));
    QCOMPARE(root.attribute(QStringLiteral("dt")), QStringLiteral("2014-07-01 08:05:09"));
    QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("Origin"));
    QVERIFY(root.firstChildElement(QStringLiteral("Extra")).isNull()); // no record, no element
    QCOMPARE(root.firstChildElement(QStringLiteral("Points")).elementsByTagName(QStringLiteral("PointsChild")).count(), 2);

    // An empty list is still written, as an empty element.
    qDeleteAll(r.points);
    r.points.clear();
    QDomDocument empty;
    QDomElement e = empty.createElement(QStringLiteral("r"));
    empty.appendChild(e);
    r.ToXml(e);
    const QDomElement points = e.firstChildElement(QStringLiteral("Points"));
    QVERIFY(!points.isNull());
    QVERIFY(!points.hasChildNodes());

    // A field named twice is one attribute; attributes beyond the fields follow them by name.
    QVERIFY(ZuFieldObjXml::saveToXml(path, RepeatingRecord(), QStringLiteral("odd")));
    QCOMPARE(readFile(path), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<odd b=\"2\" a=\"1\" alpha=\"y\" zeta=\"z\"/>\n"));
}

void TestZuFieldsObject::readingRules()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral(
        "<r s='keep' b='1'>"
        "<Points><!-- a note --><Item x='1'/><?pi data?><Other x='2'/>text</Points>"
        "<Points><PointsChild x='3'/></Points>"
        "</r>")));

    NestedRecord r;
    r.i = 99;        // absent attribute: reset
    r.s = QStringLiteral("old");
    r.points.append(new PointRecord(0, QStringLiteral("existing"))); // lists are not cleared
    QVERIFY(r.FromXml(doc.documentElement()));

    QCOMPARE(r.i, 0);
    QCOMPARE(r.s, QStringLiteral("keep"));
    QVERIFY(r.b);
    QCOMPARE(r.points.size(), 4); // one per element, whatever its tag, from every list element
    QCOMPARE(r.points[1]->x, 1);
    QCOMPARE(r.points[2]->x, 2);
    QCOMPARE(r.points[3]->x, 3);
}

void TestZuFieldsObject::booleansFromXml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("true") << "true" << true;
    QTest::newRow("FALSE") << "FALSE" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("7") << "7" << true;
    QTest::newRow("missing") << QString() << false;
}

void TestZuFieldsObject::booleansFromXml()
{
    QFETCH(QString, text);
    QFETCH(bool, value);
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("r"));
    if (!text.isNull())
        e.setAttribute(QStringLiteral("b"), text);
    AllTypesRecord r;
    r.b = !value;
    r.FromXml(e);
    QCOMPARE(r.b, value);
}

void TestZuFieldsObject::creatorMustReturnTheMember()
{
    struct Wrong : ZuFieldsObject
    {
        PointRecord member;
        mutable PointRecord other;
        void LoopFields(FieldsLooper &) const override {}
        void LoopObjects(ObjectLooper fn) const override
        {
            ZuFieldsObjectProxyT<PointRecord *> proxy(const_cast<PointRecord *>(&member));
            fn(QStringLiteral("P"), proxy, ZuPointerMemberCreator(&other));
        }
    };
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<r><P x='1'/></r>")));
    Wrong w;
    try {
        w.FromXml(doc.documentElement());
        QFAIL("no exception");
    } catch (const ZuException &e) {
        QCOMPARE(e.message(), QStringLiteral("LoopObjects 的 Creator应该直接返回变量本身"));
    }
}

void TestZuFieldsObject::malformedFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<options x='5'><Points>");
    QTest::newRow("not xml") << QByteArray("x=5\nlabel=abc\n");
    QTest::newRow("empty") << QByteArray();
}

void TestZuFieldsObject::malformedFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    QVERIFY(writeFile(path, content));

    PointRecord r(11, QStringLiteral("unchanged"));
    QVERIFY(!ZuFieldObjXml::loadFromXml(path, r, QStringLiteral("options")));
    QCOMPARE(r.x, 11);
    QCOMPARE(r.label, QStringLiteral("unchanged"));
    QCOMPARE(readFile(path), content);

    QVERIFY(!ZuFieldObjXml::loadFromXml(dir.filePath(QStringLiteral("missing.xml")), r, QStringLiteral("options")));

    // A well-formed file with another root loads as success and changes nothing.
    QVERIFY(writeFile(path, "<?xml version='1.0'?><other x='3'/>"));
    QVERIFY(ZuFieldObjXml::loadFromXml(path, r, QStringLiteral("options")));
    QCOMPARE(r.x, 11);
}

void TestZuFieldsObject::saveFailuresLeaveTheOldFile()
{
    QTemporaryDir dir;
    PointRecord r(1, QStringLiteral("x"));
    QVERIFY(!ZuFieldObjXml::saveToXml(dir.filePath(QStringLiteral("no/such/folder/a.xml")), r, QStringLiteral("p")));

    // Saving over a longer file leaves nothing of the old content.
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    QVERIFY(writeFile(path, QByteArray(10000, 'z')));
    QVERIFY(ZuFieldObjXml::saveToXml(path, r, QStringLiteral("p")));
    QVERIFY(!readFile(path).contains('z'));

    // A save that cannot finish (the target is a folder) fails and keeps what was there.
    const QString folderTarget = dir.filePath(QStringLiteral("folder.xml"));
    QVERIFY(QDir().mkpath(folderTarget + QStringLiteral("/inner")));
    QVERIFY(!ZuFieldObjXml::saveToXml(folderTarget, r, QStringLiteral("p")));
    QVERIFY(QFileInfo(folderTarget + QStringLiteral("/inner")).isDir());
}

void TestZuFieldsObject::writtenAsQDomWritesIt_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("carried"); // value with U+FFFD for what XML 1.0 cannot carry
    const QChar emoji[] = {QChar(0xd83d), QChar(0xde00)};
    const QChar replacement(0xfffd);
    const auto same = [](const QString &value) { return std::make_pair(value, value); };
    const QList<std::pair<const char *, std::pair<QString, QString>>> rows = {
        {"plain", same(QStringLiteral("plain text 42"))},
        {"empty", same(QString())},
        {"markup", same(QStringLiteral("<a href=\"x\">&amp; 'q'</a> > >>"))},
        {"end of a section", same(QStringLiteral("]]> ]> ]]]>> ]] >"))},
        {"line breaks and tabs", same(QStringLiteral("one\ntwo\r\nthree\tfour\r"))},
        {"Chinese and a pair", same(QStringLiteral("名称") + QString(emoji, 2) + QStringLiteral("字"))},
        {"surrogates alone",
         {QString(emoji[0]) + QStringLiteral("x") + QString(emoji[1]) + QString(emoji[0]),
          QString(replacement) + QStringLiteral("x") + QString(replacement) + QString(replacement)}},
        {"controls and non-characters",
         {QStringLiteral("\x01\x1f") + QChar(0x85) + QChar(0x2028) + QChar(0xfffe) + QChar(0xffff),
          QString(2, replacement) + QChar(0x85) + QChar(0x2028) + QString(2, replacement)}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << row.second.first << row.second.second;
}

// Where each element has one attribute at most (so QDom's order is no matter), the writer gives
// QDom's own bytes, the files stay what they were; a character that XML 1.0 cannot carry is
// written as U+FFFD (as QDom writes that character).
void TestZuFieldsObject::writtenAsQDomWritesIt()
{
    QFETCH(QString, value);
    QFETCH(QString, carried);
    QDomDocument document = sampleDocument(value);
    QCOMPARE(ZuXmlWriter::write(document, 4), savedByQDom(sampleDocument(carried)));

    // A document with a node the writer does not write itself (a comment) is left to QDom.
    document.documentElement().appendChild(document.createComment(QStringLiteral("note")));
    QCOMPARE(ZuXmlWriter::write(document, 4), savedByQDom(document));
}

// Whatever a text field holds, its file is XML 1.0 and loads again whole: what XML 1.0 cannot
// carry comes back as U+FFFD and everything else as it was, in attributes and in element text
// alike, and so do the other fields and records of the file.
void TestZuFieldsObject::everyCharacterLoadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("loaded");
    const QChar r(0xfffd);
    const QString pair = QStringLiteral("\U0001F600");
    const QString lastPair = QStringLiteral("\U0010FFFF");
    const QChar high(0xd83d);
    const QChar low(0xde00);
    // Each row puts characters XML carries beside those it cannot.
    QTest::newRow("NUL") << QChar(0) + QStringLiteral("a") << r + QStringLiteral("a");
    QTest::newRow("controls beside tab, line feed and carriage return")
        << QStringLiteral("\t\x01\n\x08\x0b\x0c\r\n\x0e\x1f\x7f") + QChar(0x85)
        << QStringLiteral("\t") + r + QStringLiteral("\n") + QString(3, r) + QStringLiteral("\r\n") + QString(2, r)
               + QStringLiteral("\x7f") + QChar(0x85);
    QTest::newRow("U+FFFE") << QString(QChar(0xfffc)) + QChar(0xfffe) + QChar(0xfffd)
                            << QString(QChar(0xfffc)) + r + QChar(0xfffd);
    QTest::newRow("U+FFFF") << QString(QChar(0xd7ff)) + QChar(0xffff) + QStringLiteral("名")
                            << QString(QChar(0xd7ff)) + r + QStringLiteral("名");
    QTest::newRow("unpaired high surrogate") << high + QStringLiteral("x") + pair << r + QStringLiteral("x") + pair;
    QTest::newRow("unpaired low surrogate") << pair + low << pair + r;
    QTest::newRow("surrogates reversed") << QString(low) + high << QString(2, r);
    QTest::newRow("high surrogate at the end") << lastPair + high << lastPair + r;
}

void TestZuFieldsObject::everyCharacterLoadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, loaded);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("characters.xml"));
    NotedRecord saved;
    fill(saved, 6);
    saved.s = value;
    saved.points[0]->label = value;
    saved.note = value;
    QVERIFY(ZuFieldObjXml::saveToXml(path, saved, QStringLiteral("options")));

    NotedRecord back;
    QVERIFY(ZuFieldObjXml::loadFromXml(path, back, QStringLiteral("options")));
    QCOMPARE(back.s, loaded);
    QCOMPARE(back.note, loaded);
    QCOMPARE(back.points.size(), 2);
    QCOMPARE(back.points[0]->label, loaded);
    saved.s = loaded;
    saved.points[0]->label = loaded;
    QCOMPARE(texts(back), texts(saved));
    QCOMPARE(texts(back.origin), texts(saved.origin));
    QCOMPARE(texts(*back.points[0]), texts(*saved.points[0]));
    QCOMPARE(texts(*back.points[1]), texts(*saved.points[1]));

    // XML 1.0 all through, not only what QDom lets pass.
    QXmlStreamReader reader(readFile(path));
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

// Saves fillFixed's record to the file that ZU_TEST_RECORD_FILE names: run by
// sameBytesInEveryProcess in child processes. On its own it saves to a folder of its own.
void TestZuFieldsObject::saveForParent()
{
    QTemporaryDir dir;
    QString path = qEnvironmentVariable("ZU_TEST_RECORD_FILE");
    if (path.isEmpty())
        path = dir.filePath(QStringLiteral("record.xml"));
    NestedRecord r;
    fillFixed(r);
    QVERIFY(ZuFieldObjXml::saveToXml(path, r, QStringLiteral("options")));
}

// The order of attributes must not follow the process's hash seed: a file saved twice with the
// same content is the same bytes, and each element's attributes come in the order its record
// declares its fields.
void TestZuFieldsObject::sameBytesInEveryProcess()
{
    QTemporaryDir dir;
    QList<QByteArray> files;
    for (const QString &seed : {QStringLiteral("1"), QStringLiteral("2")}) {
        const QString path = dir.filePath(QStringLiteral("seed%1.xml").arg(seed));
        const zutest::ZuTestChildOutcome child = zutest::RunTestFunctionInChild(
            QStringLiteral("saveForParent"),
            {{QStringLiteral("QT_HASH_SEED"), seed}, {QStringLiteral("ZU_TEST_RECORD_FILE"), path}});
        QVERIFY2(child.passed, qPrintable(child.output));
        files.append(readFile(path));
    }
    NestedRecord here;
    fillFixed(here);
    const QString path = dir.filePath(QStringLiteral("here.xml"));
    QVERIFY(ZuFieldObjXml::saveToXml(path, here, QStringLiteral("options")));
    files.append(readFile(path));

    QVERIFY(!files.first().isEmpty());
    QCOMPARE(files.at(1), files.at(0));
    QCOMPARE(files.at(2), files.at(0));

    const QByteArray root = files.first().mid(0, files.first().indexOf("\n    <Origin "));
    const QList<int> fields = attributePositions(root, here.GetFieldNameList());
    QVERIFY2(!fields.contains(-1), root.constData());
    QVERIFY2(std::is_sorted(fields.cbegin(), fields.cend()), root.constData());
    const int item = files.first().indexOf("<PointsChild ");
    const QList<int> point = attributePositions(files.first().mid(item), PointRecord().GetFieldNameList());
    QVERIFY(item > 0 && !point.contains(-1) && point.at(0) < point.at(1));

    NestedRecord loaded;
    loaded.extra = new PointRecord;
    QVERIFY(ZuFieldObjXml::loadFromXml(dir.filePath(QStringLiteral("seed1.xml")), loaded, QStringLiteral("options")));
    QCOMPARE(texts(loaded), texts(here));
}

void TestZuFieldsObject::differentAndUpdateFields()
{
    PointRecord a(1, QStringLiteral("a"));
    PointRecord copy = a;
    QVERIFY(a.DiffrentFields(copy).isEmpty());

    copy.label = QStringLiteral("changed");
    const QList<ZuFieldPtr> diff = a.DiffrentFields(copy);
    QCOMPARE(diff.size(), 1);
    QCOMPARE(diff[0]->GetName(), QStringLiteral("label"));
    QCOMPARE(diff[0]->GetValuePtr(), static_cast<void *>(&a.label)); // bound to the first record

    PointRecord before(1, QStringLiteral("a"));
    PointRecord after(5, QStringLiteral("a"));
    PointRecord third(100, QStringLiteral("mine"));
    third.UpdateFields(before, after);
    QCOMPARE(third.x, 5);
    QCOMPARE(third.label, QStringLiteral("mine"));
}

void TestZuFieldsObject::sqlBindAndRead()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fields"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        QSqlQuery create(db);
        QVERIFY(create.exec(QStringLiteral(
            "create table t (l text, i text, s text, dt text, id text, d text, f text, sh text, b text, bytes text)")));

        NestedRecord r;
        fill(r, 6);
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("insert into t (%1) values (?,?,?,?,?,?,?,?,?,?)").arg(r.FormatFieldNameList())));
        r.BindToQuery(insert);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));

        QSqlQuery select(db);
        QVERIFY(select.exec(QStringLiteral("select %1 from t").arg(r.FormatFieldNameList())));
        QVERIFY(select.next());
        AllTypesRecord back;
        back.FromQSqlQuery(select);
        QCOMPARE(texts(back), texts(r).mid(0, 10));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fields"));
}

QTEST_GUILESS_MAIN(TestZuFieldsObject)
#include "tst_zufieldsobject.moc"
