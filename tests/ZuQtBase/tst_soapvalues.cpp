/*
 * Checks that SOAP items, structs, arrays and messages are built, written as XML and read back as
 * expected, including how bad input is refused. Many tests are table driven: a function ending in
 * _data fills rows, and the function of the same name runs once per row. Small helpers turn text
 * into a DOM element, an item into text, and an item into a word for its kind. Reading goes
 * through the shared type factory, through parse() on a struct or array, or through setContent()
 * on a message. The last tests send a whole record through XML and run messages on several threads
 * at once.
 */
#include "DataContractStruct.h"
#include "QtSoapArray.h"
#include "QtSoapArrayIterator.h"
#include "QtSoapMessage.h"
#include "QtSoapNamespaces.h"
#include "QtSoapSimpleType.h"
#include "QtSoapStruct.h"
#include "QtSoapStructIterator.h"
#include "QtSoapTypeFactory.h"
#include "QtSoapUri.h"
#include "TestRecords.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using ItemPtr = QSharedPointer<QtSoapType>;
// QFETCH and addColumn carry values by metatype, so the column types that Qt does not know itself
// are declared here.
Q_DECLARE_METATYPE(ItemPtr)
Q_DECLARE_METATYPE(QtSoapType::Type)
Q_DECLARE_METATYPE(QtSoapMessage::FaultCode)

namespace {

const QString Env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Namespace processing is switched on, so names come apart into local name and URI, which the uri
// checks rely on. Text that does not parse is a mistake in the test itself and ends the program.
QDomDocument parseXml(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml, true))
        qFatal("test document does not parse: %s", qPrintable(xml));
    return document;
}

// The element's text as the DOM writes it, without the final line break.
QString written(const QtSoapType &item)
{
    QDomDocument document{QString()};
    document.appendChild(item.toDomElement(document));
    // An indent of 0 still puts nested elements on lines of their own, which is why expected texts
    // for structs contain line breaks.
    return document.toString(0).trimmed();
}

QByteArray envelope(const QString &body)
{
    // Both values go in with one arg() call. Two chained calls would also replace a %1 or %2 that
    // happened to stand in the body.
    return QStringLiteral("<s:Envelope xmlns:s=\"%1\"><s:Body>%2</s:Body></s:Envelope>").arg(Env, body).toUtf8();
}

// The text of the first item of the fault detail that this layer builds.
QString faultDetailText(const QtSoapMessage &message)
{
    return message.method()[QStringLiteral("Faultdetail")][0].toString();
}

// Returns the base pointer type on purpose: a table row accepts a value only if its type is
// exactly the column's, here ItemPtr.
template <typename T, typename... Args>
ItemPtr makeItem(Args &&...args)
{
    return QSharedPointer<T>::create(std::forward<Args>(args)...);
}

QString kindOf(const QtSmartPtr<QtSoapType> &item)
{
    // Must come first. A dynamic_cast of a null pointer gives null as well, so a missing item
    // would otherwise fall through to "simple".
    if (!item)
        return QStringLiteral("null");
    if (dynamic_cast<const QtSoapArray *>(item.ptr()))
        return QStringLiteral("array");
    if (dynamic_cast<const QtSoapStruct *>(item.ptr()))
        return QStringLiteral("struct");
    // Reached by whatever is neither array nor struct; the item is not checked to be a
    // QtSoapSimpleType.
    return QStringLiteral("simple");
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs them with their _data slots
// by name, so renaming a test means renaming its table too.
class TestSoapValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameToType_data();
    void nameToType();
    void readElement_data();
    void readElement();
    void structParseErrors_data();
    void structParseErrors();
    void structLookup();
    void emptyItemIsReadOnly();
    void writeItems_data();
    void writeItems();
    void writeMessage_data();
    void writeMessage();
    void readMessage_data();
    void readMessage();
    void faultCodes_data();
    void faultCodes();
    void returnValue_data();
    void returnValue();
    void argumentWithoutMethod();
    void buildArray();
    void readArray_data();
    void readArray();
    void arrayPositionsSurviveWriting();
    void recordThroughSoapStruct();
    void concurrentUse();
};

// Runs before the other tests, even when a single one is picked on the command line. writeItems()
// expects the prefix s for the envelope namespace although it builds no message itself, so one
// message is constructed up front.
void TestSoapValues::initTestCase()
{
    QtSoapMessage registersEnvelopePrefix;
    Q_UNUSED(registersEnvelopePrefix);
}

void TestSoapValues::nameToType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QtSoapType::Type>("type");
    // Surrounding blanks and letter case do not count: " Int " must give the same type as "int".
    QTest::newRow("blanks and case") << " Int " << QtSoapType::Int;
    QTest::newRow("hexBinary") << "hexBinary" << QtSoapType::HexBinary;
    QTest::newRow("nonPositiveInteger") << "nonPositiveInteger" << QtSoapType::NonPositiveInteger;
    QTest::newRow("struct is no code") << "struct" << QtSoapType::Other;
    QTest::newRow("array is no code") << "array" << QtSoapType::Other;
    QTest::newRow("nmtokens") << "nmtokens" << QtSoapType::Other;
}

void TestSoapValues::nameToType()
{
    QFETCH(QString, name);
    QFETCH(QtSoapType::Type, type);
    QCOMPARE(QtSoapType::nameToType(name), type);
    // Known types must also survive the way back through their own name. Other is left out because
    // three different names in the table lead to it, so it has no single name to return to.
    if (type != QtSoapType::Other)
        QCOMPARE(QtSoapType::nameToType(QtSoapType::typeToName(type)), type);
}

// The text column has two uses: for a simple item it is the value as text, for kind "null" it is
// the error string of the factory. Structs and arrays leave it empty, and it is not compared for
// them.
void TestSoapValues::readElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QtSoapType::Type>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("uri");

    // Without a usable type attribute and without child elements, the content is read as a string.
    const auto S = QtSoapType::String;
    QTest::newRow("text only") << "<a>hello</a>" << "simple" << S << "hello" << "a" << "";
    QTest::newRow("empty") << "<a/>" << "simple" << S << "" << "a" << "";
    QTest::newRow("prefixed name") << "<p:a xmlns:p=\"urn:x\">v</p:a>" << "simple" << S << "v" << "a" << "urn:x";
    QTest::newRow("first child element") << "<a><b>1</b></a>" << "struct" << QtSoapType::Struct << "" << "a" << "";
    QTest::newRow("comment before child") << "<a><!-- c --><b>1</b></a>" << "struct" << QtSoapType::Struct << "" << "a" << "";
    QTest::newRow("array in any case") << "<ArRaY><b>1</b></ArRaY>" << "array" << QtSoapType::Array << "" << "ArRaY" << "";
    // An attribute in the schema instance namespace does not set the type: 12 stays a string here,
    // while the next row reads the same value as an int from a plain type attribute.
    QTest::newRow("prefixed schema type ignored")
        << "<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"xsd:int\">12</a>"
        << "simple" << S << "12" << "a" << "";
    // The prefix inside the attribute value is not resolved. It is not declared in this document,
    // and "xsd:int" gives the same type as "int" below.
    QTest::newRow("unprefixed type") << "<a type=\"xsd:int\">12</a>" << "simple" << QtSoapType::Int << "12" << "a" << "";
    QTest::newRow("int negative") << "<a type=\"int\">-12</a>" << "simple" << QtSoapType::Int << "-12" << "a" << "";
    // The next three rows pin how odd numbers end: empty text and "7abc" both give an int item of
    // 0, whereas "abc" gives no item at all and an error string.
    QTest::newRow("int empty") << "<a type=\"int\"></a>" << "simple" << QtSoapType::Int << "0" << "a" << "";
    QTest::newRow("int 7abc") << "<a type=\"int\">7abc</a>" << "simple" << QtSoapType::Int << "0" << "a" << "";
    QTest::newRow("int abc") << "<a type=\"int\">abc</a>" << "null" << QtSoapType::Other << "Type error at element \"a\"" << "" << "";
    // 9000000000 is above 4294967295, the largest unsigned 32-bit number, so a conversion through
    // a 32-bit integer would change it.
    QTest::newRow("long beyond 32 bits") << "<a type=\"long\">9000000000</a>" << "simple" << QtSoapType::Long << "9000000000" << "a" << "";
    QTest::newRow("boolean TRUE") << "<a type=\"boolean\"> TRUE </a>" << "simple" << QtSoapType::Boolean << "true" << "a" << "";
    QTest::newRow("boolean 0") << "<a type=\"boolean\">0</a>" << "simple" << QtSoapType::Boolean << "false" << "a" << "";
    // The item exists and has type Boolean, but its value is invalid and its text empty.
    // readElement() checks that invalid value separately.
    QTest::newRow("boolean yes") << "<a type=\"boolean\">yes</a>" << "simple" << QtSoapType::Boolean << "" << "a" << "";
    QTest::newRow("double") << "<a type=\"double\">2.5</a>" << "simple" << QtSoapType::Double << "2.5" << "a" << "";
    // An unknown type name does not cause an error; the child element then decides, and the result
    // is a struct.
    QTest::newRow("unknown type with children") << "<a type=\"foo\"><b/></a>" << "struct" << QtSoapType::Struct << "" << "a" << "";
}

void TestSoapValues::readElement()
{
    QFETCH(QString, xml);
    QFETCH(QString, kind);
    QFETCH(QtSoapType::Type, type);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, uri);

    const QDomDocument document = parseXml(xml);
    const QtSmartPtr<QtSoapType> item = QtSoapTypeFactory::instance().soapType(document.documentElement());
    QCOMPARE(kindOf(item), kind);
    // There is no item to look at, so the reason is read from the factory and the function returns
    // before anything is dereferenced.
    if (!item) {
        QCOMPARE(QtSoapTypeFactory::instance().errorString(), text);
        return;
    }
    QCOMPARE(item->type(), type);
    QCOMPARE(item->name().name(), name);
    QCOMPARE(item->name().uri(), uri);
    if (kind == QLatin1String("simple")) {
        QCOMPARE(item->toString(), text);
        // An empty text means an invalid value for booleans only. The row "empty" has the text ""
        // and type String and must be valid; "boolean yes" has the text "" and type Boolean and
        // must not be.
        QCOMPARE(item->value().isValid(), !text.isEmpty() || type != QtSoapType::Boolean);
    }
}

void TestSoapValues::structParseErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    // Children are counted from 0, so the element b is child 0 and the text x is child 1.
    QTest::newRow("text after element") << "<a><b/>x</a>" << "In the struct element a, the 1th child is not an element.";
    // Comments are skipped as content but still counted: the comment is child 0, which makes b
    // number 1.
    QTest::newRow("unreadable child") << "<a><!-- c --><b type=\"int\">abc</b></a>"
                                      << "In the struct element a, child #1, b, was not recognized as a SOAP type.";
    // Nests two elements more than MaxDepth. All levels share one name and are child 0 of their
    // parent, so the expected message reads the same whichever level gave up.
    QString deep;
    for (int i = 0; i < QtSoapTypeFactory::MaxDepth + 2; ++i)
        deep += QStringLiteral("<e>");
    deep += QStringLiteral("x");
    for (int i = 0; i < QtSoapTypeFactory::MaxDepth + 2; ++i)
        deep += QStringLiteral("</e>");
    QTest::newRow("too deep") << deep << "In the struct element e, child #0, e, was not recognized as a SOAP type.";
}

// Calls parse() on the struct itself, not through the factory, because the error text compared
// here is the struct's own.
void TestSoapValues::structParseErrors()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QtSoapStruct target;
    QVERIFY(!target.parse(parseXml(xml).documentElement()));
    QCOMPARE(target.errorString(), error);
}

// Two entries share the local name "body" and differ only in namespace, which separates lookup by
// text, by qualified name and by index.
void TestSoapValues::structLookup()
{
    QtSoapStruct target(QtSoapQName(QStringLiteral("Fault"), Env));
    target.insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("faultstring"), QStringLiteral("urn:a")), QStringLiteral("fs")));
    target.insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("body"), QStringLiteral("urn:other")), QStringLiteral("other")));
    target.insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("body"), Env), QStringLiteral("env")));

    // Lookup by plain text ignores both letter case and namespace: "Faultstring" finds
    // "faultstring" in urn:a.
    QCOMPARE(target[QStringLiteral("Faultstring")].toString(), QStringLiteral("fs"));
    // With a qualified name the letter case is still ignored but the namespace has to match, so
    // the later of the two body entries is found, not the first.
    QCOMPARE(target[QtSoapQName(QStringLiteral("Body"), Env)].toString(), QStringLiteral("env"));
    // There is no fallback to the name alone when the namespace is unknown, and an index of -1 or
    // count() gives an invalid item instead of reading out of range.
    QVERIFY(!target[QtSoapQName(QStringLiteral("Body"), QStringLiteral("urn:none"))].isValid());
    QVERIFY(!target[-1].isValid());
    QVERIFY(!target[target.count()].isValid());
    QCOMPARE(target[2].toString(), QStringLiteral("env"));

    QStringList order;
    // The iterator ends when data() is null. Items come in the order of insertion, and the keys
    // keep the spelling they were inserted with.
    for (QtSoapStructIterator it(target); it.data(); ++it)
        order << it.key().name() + QLatin1Char('=') + it.data()->toString();
    QCOMPARE(order, QStringList({"faultstring=fs", "body=other", "body=env"}));

    // The expected warning has to be announced before the call that prints it. Qt Test also fails
    // the test if the announced message does not appear, so this checks the warning as well as
    // hiding it.
    QTest::ignoreMessage(QtWarningMsg, "QtSoapStruct::insert: a null item is not inserted");
    target.insert(nullptr);
    QCOMPARE(target.count(), 3);
}

// A failed lookup returns a reference to one shared object. If a caller could change it, later
// failed lookups elsewhere would return the changed item, so renaming and assigning must be
// refused with a warning.
void TestSoapValues::emptyItemIsReadOnly()
{
    QtSoapStruct target;
    QtSoapType &missing = target[QStringLiteral("missing")];
    // Addresses are compared, not contents: the lookup must hand out the shared object itself. The
    // cast in the next check picks the const overload, which must do the same.
    QCOMPARE(&missing, &QtSoapType::emptyItem());
    QCOMPARE(&static_cast<const QtSoapStruct &>(target)[7], &QtSoapType::emptyItem());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("attempted to rename the empty item"));
    missing.setName(QtSoapQName(QStringLiteral("changed")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("attempted to assign the empty item"));
    missing = QtSoapSimpleType(QtSoapQName(QStringLiteral("changed")), QStringLiteral("v"));

    // A different key is looked up, so a change that had slipped through above would show in the
    // item returned here.
    const QtSoapType &again = target[QStringLiteral("other")];
    QVERIFY(!again.isValid());
    QCOMPARE(again.name().name(), QString());
    QCOMPARE(again.type(), QtSoapType::Other);
}

void TestSoapValues::writeItems_data()
{
    QTest::addColumn<ItemPtr>("item");
    QTest::addColumn<QString>("xml");

    // The item is set up through its concrete type, since setDotnetModel() is called before the
    // pointer is widened to the column's type.
    auto dotnet = [](const QtSoapQName &name, const QString &value) {
        auto item = QSharedPointer<QtSoapSimpleType>::create(name, value);
        item->setDotnetModel(true);
        return ItemPtr(item);
    };
    QTest::newRow(".NET item without namespace")
        << dotnet(QtSoapQName(QStringLiteral("key")), QStringLiteral("v")) << "<key>v</key>";
    // With a namespace, the .NET form leaves the element unprefixed, binds s to that namespace and
    // adds mustUnderstand.
    QTest::newRow(".NET item with namespace")
        << dotnet(QtSoapQName(QStringLiteral("Action"), QStringLiteral("urn:h")), QStringLiteral("v"))
        << "<Action s:mustUnderstand=\"1\" xmlns:s=\"urn:h\">v</Action>";
    // The colon is part of the name as passed in and no namespace is given, so the text must come
    // out unchanged, without a declaration for d4p1.
    QTest::newRow("data contract member verbatim")
        << dotnet(QtSoapQName(QStringLiteral("d4p1:FileName")), QStringLiteral("a.txt")) << "<d4p1:FileName>a.txt</d4p1:FileName>";
    QTest::newRow("envelope namespace")
        << makeItem<QtSoapSimpleType>(QtSoapQName(QStringLiteral("Action"), Env), QStringLiteral("v"))
        << "<s:Action xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">v</s:Action>";
    // A namespace that has no prefix becomes the default namespace of the element, in contrast to
    // the envelope namespace in the row above.
    QTest::newRow("unregistered namespace")
        << makeItem<QtSoapSimpleType>(QtSoapQName(QStringLiteral("key"), QStringLiteral("urn:x")), QStringLiteral("v"))
        << "<key xmlns=\"urn:x\">v</key>";
    QTest::newRow("boolean") << makeItem<QtSoapSimpleType>(QtSoapQName(QStringLiteral("b")), false, 0) << "<b>false</b>";
    QTest::newRow("int") << makeItem<QtSoapSimpleType>(QtSoapQName(QStringLiteral("n")), -42) << "<n>-42</n>";

    // makeItem() returns the base type, so the pointer is cast back for insert(). In the written
    // value < and & are escaped while > stays as it is.
    auto method = makeItem<QtSoapStruct>(QtSoapQName(QStringLiteral("Method"), QStringLiteral("urn:x")));
    static_cast<QtSoapStruct *>(method.data())->insert(new QtSoapSimpleType(QtSoapQName(QStringLiteral("key")), QStringLiteral("<v&>")));
    QTest::newRow("method struct") << method << "<Method xmlns=\"urn:x\">\n<key>&lt;v&amp;></key>\n</Method>";
}

void TestSoapValues::writeItems()
{
    QFETCH(ItemPtr, item);
    QFETCH(QString, xml);
    QCOMPARE(written(*item), xml);
}

// The order column says what writeMessage() adds: 0 adds nothing, 1 the header item before the
// method, 2 the method before the header item. The parts are expected in the order they were
// added. Expected texts end in a line break because toXmlString() is compared untrimmed.
void TestSoapValues::writeMessage_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("xml");
    const QString open = QStringLiteral("<s:Envelope xmlns:s=\"%1\">\n").arg(Env);
    const QString header = QStringLiteral("<s:Header>\n<h>1</h>\n</s:Header>\n");
    const QString body = QStringLiteral("<s:Body>\n<Op xmlns=\"urn:op/\">\n<a>x</a>\n</Op>\n</s:Body>\n");
    QTest::newRow("empty") << 0 << QStringLiteral("<s:Envelope xmlns:s=\"%1\"/>\n").arg(Env);
    QTest::newRow("header first") << 1 << open + header + body + "</s:Envelope>\n";
    QTest::newRow("method first") << 2 << open + body + header + "</s:Envelope>\n";
}

void TestSoapValues::writeMessage()
{
    QFETCH(int, order);
    QFETCH(QString, xml);
    QtSoapMessage message;
    auto addHeader = [&message]() { message.addHeaderItem(new QtSoapSimpleType(QtSoapQName(QStringLiteral("h")), 1)); };
    // The method has to be set before its argument; argumentWithoutMethod() shows what happens
    // otherwise.
    auto addMethod = [&message]() {
        message.setMethod(QStringLiteral("Op"), QStringLiteral("urn:op/"));
        message.addMethodArgument(QStringLiteral("a"), QString(), QStringLiteral("x"));
    };
    if (order == 1) {
        addHeader();
        addMethod();
    } else if (order == 2) {
        addMethod();
        addHeader();
    }
    QCOMPARE(message.toXmlString(0), xml);
}

// The detail column holds a part of the expected text, not the whole. The first row stops at
// "column" and so does not depend on the number the parser reports.
void TestSoapValues::readMessage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("faultString");
    QTest::addColumn<QString>("detail");

    QTest::newRow("not XML") << QByteArray("<a") << false << "XML parse error" << "at line 1, column";
    QTest::newRow("root not envelope") << QByteArray("<x:root xmlns:x=\"urn:x\"/>") << false << "SOAP structure invalid"
                                       << "root element \"root\"/\"x:root\" is not envelope";
    // The local name is right here and only the namespace differs, so this row fails on the
    // namespace check rather than on the root element's name.
    QTest::newRow("SOAP 1.2 envelope")
        << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>") << false
        << "SOAP structure invalid" << "Unsupported namespace for envelope element";
    QTest::newRow("header only") << QStringLiteral("<s:Envelope xmlns:s=\"%1\"><s:Header/></s:Envelope>").arg(Env).toUtf8()
                                 << false << "SOAP structure invalid" << "mandatory body element missing";
    QTest::newRow("document type") << QByteArray("<!DOCTYPE s:Envelope [<!ENTITY a \"aaaa\">]>") + envelope("<r>&a;</r>")
                                   << false << "XML parse error" << "document type declaration is not allowed at line 1";
    // Envelope and Body already take two levels, so MaxDepth more elements exceed the limit. They
    // are not closed: the depth error must be reported before the missing end tags are. The
    // expected text spells out 256 and has to follow if MaxDepth changes.
    QByteArray deep;
    for (int i = 0; i < QtSoapMessage::MaxDepth; ++i)
        deep += "<e>";
    QTest::newRow("too deep") << envelope(QString::fromLatin1(deep)) << false << "XML parse error"
                              << "nested deeper than 256 levels";
    QTest::newRow("declaration and comment first")
        << QByteArray("<?xml version=\"1.0\"?><!-- answer -->") + envelope("<R><V>1</V></R>") << true << "" << "";
}

void TestSoapValues::readMessage()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QString, faultString);
    QFETCH(QString, detail);

    QtSoapMessage message;
    QCOMPARE(message.setContent(text), ok);
    QCOMPARE(message.isFault(), !ok);

    // A document parsed by the caller is judged alike.
    QDomDocument document;
    // Rows that Qt itself cannot parse, such as "<a", skip this second path, since there is no
    // document to hand over.
    if (document.setContent(text, true)) {
        QtSoapMessage fromDocument;
        QCOMPARE(fromDocument.setContent(document), ok);
    }
    if (ok) {
        QCOMPARE(message.returnValue().toString(), QStringLiteral("1"));
        return;
    }
    // A refused text turns the message itself into a fault, so the reason is read through the same
    // methods as a fault sent by a server. All failing rows of this table share this code.
    QCOMPARE(message.faultCode(), QtSoapMessage::VersionMismatch);
    QCOMPARE(message.faultString().toString(), faultString);
    QVERIFY2(faultDetailText(message).contains(detail), qPrintable(faultDetailText(message)));
}

void TestSoapValues::faultCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QtSoapMessage::FaultCode>("expected");
    QTest::newRow("client") << "s:Client" << QtSoapMessage::Client;
    // The part after the dot does not change the code: "Server.Authentication" counts as Server.
    QTest::newRow("server with subcode") << "s:Server.Authentication" << QtSoapMessage::Server;
    QTest::newRow("must understand") << "s:MustUnderstand" << QtSoapMessage::MustUnderstand;
    // An unknown code gives Other. For this row containsFault() is true but isFault() is false, so
    // a caller that asks only isFault() would take the answer for a success.
    QTest::newRow("WCF internal service fault") << "a:InternalServiceFault" << QtSoapMessage::Other;
}

void TestSoapValues::faultCodes()
{
    QFETCH(QString, code);
    QFETCH(QtSoapMessage::FaultCode, expected);
    QtSoapMessage message;
    // The prefix a is declared on the faultcode element for the row that uses it; the prefix s
    // comes from envelope().
    QVERIFY(message.setContent(envelope(QStringLiteral(
        "<s:Fault><faultcode xmlns:a=\"urn:wcf\">%1</faultcode><faultstring xml:lang=\"en-US\">oops</faultstring></s:Fault>")
                                            .arg(code))));
    QCOMPARE(message.faultCode(), expected);
    QCOMPARE(message.isFault(), expected != QtSoapMessage::Other);
    QVERIFY(message.containsFault());
    QCOMPARE(message.faultString().toString(), QStringLiteral("oops"));
    // returnValue() gives the first child of the body's element whatever it is, and in a fault
    // that is the faultcode.
    QCOMPARE(message.returnValue().toString(), code);
}

void TestSoapValues::returnValue_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("name");  // of returnValue(): the first child of the body's element
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isResponse"); // to the operation GetData
    QTest::addColumn<QString>("named");   // name and text of returnValue("GetData")
    QTest::addColumn<QString>("namedText");
    QTest::newRow("response with result") << "<GetDataResponse xmlns=\"urn:d\"><GetDataResult>42</GetDataResult></GetDataResponse>"
                                          << "GetDataResult" << "42" << true << "GetDataResult" << "42";
    // The element has the right name but no children, so it is a response to GetData while both
    // forms of returnValue() give an invalid item.
    QTest::newRow("simple body item") << "<GetDataResponse>42</GetDataResponse>" << "" << "" << true << "" << "";
    QTest::newRow("empty body") << "" << "" << "" << false << "" << "";
    QTest::newRow("another operation's response")
        << "<GetDBFilesResponse xmlns=\"urn:d\"><GetDBFilesResult>7</GetDBFilesResult></GetDBFilesResponse>"
        << "GetDBFilesResult" << "7" << false << "" << "";
    // Shows where the two forms part: returnValue() takes the first child, Extra, while
    // returnValue("GetData") looks for GetDataResult by name.
    QTest::newRow("result after another child")
        << "<GetDataResponse xmlns=\"urn:d\"><Extra>1</Extra><GetDataResult>42</GetDataResult></GetDataResponse>"
        << "Extra" << "1" << true << "GetDataResult" << "42";
    QTest::newRow("response without result") << "<GetDataResponse xmlns=\"urn:d\"><Other>1</Other></GetDataResponse>"
                                             << "Other" << "1" << true << "" << "";
    QTest::newRow("other letter case") << "<getdataresponse xmlns=\"urn:d\"><GETDATARESULT>5</GETDATARESULT></getdataresponse>"
                                       << "GETDATARESULT" << "5" << true << "GETDATARESULT" << "5";
}

void TestSoapValues::returnValue()
{
    QFETCH(QString, body);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, isResponse);
    QFETCH(QString, named);
    QFETCH(QString, namedText);
    QtSoapMessage message;
    QVERIFY(message.setContent(envelope(body)));
    QVERIFY(!message.containsFault());
    // An empty name in the table stands for "no such item", so validity is derived from it here
    // and again for the named form below.
    QCOMPARE(message.returnValue().isValid(), !name.isEmpty());
    QCOMPARE(message.returnValue().name().name(), name);
    QCOMPARE(message.returnValue().toString(), text);
    QCOMPARE(message.isResponseTo(QStringLiteral("GetData")), isResponse);
    QCOMPARE(message.returnValue(QStringLiteral("GetData")).isValid(), !named.isEmpty());
    QCOMPARE(message.returnValue(QStringLiteral("GetData")).name().name(), named);
    QCOMPARE(message.returnValue(QStringLiteral("GetData")).toString(), namedText);
}

void TestSoapValues::argumentWithoutMethod()
{
    QtSoapMessage message;
    // The warning joins namespace and name with a colon, hence "urn:k:key". The argument is
    // dropped and the method stays invalid.
    QTest::ignoreMessage(QtWarningMsg, "Attempted to add argument (urn:k:key) without first setting method");
    message.addMethodArgument(QStringLiteral("key"), QStringLiteral("urn:k"), QStringLiteral("v"));
    QCOMPARE(message.method().isValid(), false);
}

void TestSoapValues::buildArray()
{
    QtSoapArray list;
    for (int i = 0; i < 3; ++i)
        list.append(new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), i * 10));
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.at(2).toInt(), 20);
    QVERIFY(!list.at(7).isValid());

    // Two rows of three columns are stored by row, so (1, 2) is position 1 * 3 + 2 = 5, and both
    // ways of asking must find the same item.
    QtSoapArray grid(QtSoapQName(QStringLiteral("grid")), QtSoapType::Int, 2, 3);
    grid.insert(1, 2, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 5));
    QCOMPARE(grid.at(5).toInt(), 5);
    QCOMPARE(grid.at(1, 2).toInt(), 5);

    // Refused items stay with the caller, so this one and the next are held by unique_ptr. The
    // accepted ones above are passed as bare new and not deleted here.
    auto outside = std::make_unique<QtSoapSimpleType>(QtSoapQName(QStringLiteral("v")), 1);
    QTest::ignoreMessage(QtWarningMsg, "Attempted to insert item at position (2, 0) when range of QtSoapArray is (0..1, 0..2)");
    grid.insert(2, 0, outside.get());
    auto text = std::make_unique<QtSoapSimpleType>(QtSoapQName(QStringLiteral("v")), QStringLiteral("t"));
    QTest::ignoreMessage(QtWarningMsg, "Attempted to insert item of type \"string\" in QtSoapArray of type \"int\".");
    grid.insert(0, text.get());
    // The item also has the wrong type, yet the warning names the dimensions: append() gives one
    // position where the grid needs two.
    QTest::ignoreMessage(QtWarningMsg, "Attempted to insert item at position (0) in 2-dimensional QtSoapArray.");
    grid.append(text.get());
    // count() is the number of items stored, not the six places of the grid, and the three refused
    // calls have not changed it.
    QCOMPARE(grid.count(), 1);

    // Positions split back per dimension.
    QtSoapArray cube(QtSoapQName(QStringLiteral("cube")), QtSoapType::Int, 2, 3, 4);
    // Each array holds one item in its last place, so a new iterator stands on it. For 2, 3, 4 the
    // position is (1 * 3 + 2) * 4 + 3 = 23; for 2, 2, 2, 2, 3 it is 15 * 3 + 2 = 47.
    cube.insert(1, 2, 3, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
    QtSoapArray five(QtSoapQName(QStringLiteral("five")), QtSoapType::Int, 2, 2, 2, 2, 3);
    five.insert(1, 1, 1, 1, 2, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), 1));
    QtSoapArrayIterator cubeIt(cube);
    // Starting from -1, which is no valid index, shows any output that pos() left unwritten.
    int a = -1, b = -1, c = -1;
    cubeIt.pos(&a, &b, &c);
    QCOMPARE(cubeIt.pos(), 23);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({1, 2, 3}));
    QtSoapArrayIterator fiveIt(five);
    int p[5] = {-1, -1, -1, -1, -1};
    fiveIt.pos(&p[0], &p[1], &p[2], &p[3], &p[4]);
    QCOMPARE(fiveIt.pos(), 47);
    QCOMPARE(QList<int>({p[0], p[1], p[2], p[3], p[4]}), QList<int>({1, 1, 1, 1, 2}));
}

void TestSoapValues::readArray_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("texts");

    // An item without a position follows the one before it: after 0 and an explicit 5, the third
    // item lands at 6.
    QTest::newRow("plain position") << "<array><i>a</i><i position=\"5\">b</i><i>c</i></array>" << QList<int>{0, 5, 6}
                                    << QStringList{"a", "b", "c"};
    QTest::newRow("bracketed position") << "<array><i>a</i><i position=\"[5]\">b</i><i>c</i></array>" << QList<int>{0, 5, 6}
                                        << QStringList{"a", "b", "c"};
    QTest::newRow("envelope position") << QStringLiteral("<array xmlns:s=\"%1\"><i>a</i><i s:position=\"[3]\">b</i></array>").arg(Env)
                                       << QList<int>{0, 3} << QStringList{"a", "b"};
    // The position "x" is ignored and the item takes the next place, 1. This row also becomes an
    // array by its type attribute, not by its element name.
    QTest::newRow("unreadable position keeps order") << "<list type=\"Array\"><i>a</i><i position=\"x\">b</i></list>"
                                                     << QList<int>{0, 1} << QStringList{"a", "b"};
    // The size [2,3] in arrayType makes [1,2] mean 1 * 3 + 2 = 5.
    QTest::newRow("two dimensions") << "<array xmlns:e=\"urn:enc\" e:arrayType=\"xsd:string[2,3]\"><i position=\"[1,2]\">a</i></array>"
                                    << QList<int>{5} << QStringList{"a"};
}

void TestSoapValues::readArray()
{
    QFETCH(QString, xml);
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, texts);

    const QtSmartPtr<QtSoapType> item = QtSoapTypeFactory::instance().soapType(parseXml(xml).documentElement());
    QCOMPARE(kindOf(item), QStringLiteral("array"));
    // The cast is valid only because the kind was compared first; a failed QCOMPARE returns from
    // the function.
    auto &array = static_cast<QtSoapArray &>(*item);
    QCOMPARE(array.count(), positions.size());
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(array.at(positions.at(i)).toString(), texts.at(i));

    // An array parsed directly must refuse an element whose type names something other than an
    // array.
    QtSoapArray refused;
    QVERIFY(!refused.parse(parseXml(QStringLiteral("<a type=\"xsd:struct\"><i>a</i></a>")).documentElement()));
}

void TestSoapValues::arrayPositionsSurviveWriting()
{
    // Positions 0, 2 and 5 leave gaps, so an array that wrote its items without positions would
    // read them back as 0, 1 and 2.
    QtSoapArray written(QtSoapQName(QStringLiteral("list")));
    for (int position : {0, 2, 5})
        written.insert(position, new QtSoapSimpleType(QtSoapQName(QStringLiteral("v")), QString::number(position)));

    // The local variable hides the helper of the same name, so the helper is called with a leading
    // ::.
    const QString xml = ::written(written);
    QVERIFY2(xml.contains(QStringLiteral("xsi:type=\"xsd:Array\"")), qPrintable(xml));
    QVERIFY2(xml.contains(QStringLiteral("soapenc:arrayType=\"xsd:string\"")), qPrintable(xml));
    QVERIFY2(xml.contains(QStringLiteral("<item s:position=\"[5]\"")), qPrintable(xml));
    const QDomDocument document = parseXml(xml);
    const QDomElement element = document.documentElement();

    QtSoapArray read;
    QVERIFY(read.parse(element));
    QCOMPARE(read.count(), 3);
    for (int position : {0, 2, 5})
        QCOMPARE(read.at(position).toString(), QString::number(position));
}

void TestSoapValues::recordThroughSoapStruct()
{
    AllTypesRecord record;
    // This is 2^53 + 1, the first whole number a double cannot hold; a conversion through double
    // would bring back a value one lower.
    record.l = 9007199254740993L;
    record.i = -42;
    record.s = QStringLiteral("名称 <&> \"引号\"");
    record.dt = QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9));
    record.id = QUuid::createUuid();
    // 0.25 and 1.5 are exact in binary, so comparing them after the trip through text does not
    // depend on rounding.
    record.d = 0.25;
    record.f = 1.5f;
    record.sh = -300;
    record.b = true;
    record.bytes = QByteArray("bin\xe9");

    DataContractStruct contract(QStringLiteral("dbFile"));
    record.ToQtSoapStruct(contract, QStringLiteral("d4p1:"));
    QStringList names;
    for (int i = 0; i < contract.count(); ++i)
        names << contract[i].name().name();
    // The members come out sorted by name, not in the order they were set above. Data contract
    // serialization expects its members in this alphabetical order.
    QCOMPARE(names, QStringList({"d4p1:b", "d4p1:bytes", "d4p1:d", "d4p1:dt", "d4p1:f", "d4p1:i", "d4p1:id", "d4p1:l",
                                 "d4p1:s", "d4p1:sh"}));

    const QString xml = written(contract);
    QVERIFY2(xml.contains(QStringLiteral("<d4p1:dt>2014-07-01T08:05:09</d4p1:dt>")), qPrintable(xml));
    // QUuid::toString() puts braces around the 36 characters; mid(1, 36) cuts them off, as the
    // written value has none.
    QVERIFY2(xml.contains(QStringLiteral("<d4p1:id>%1</d4p1:id>").arg(record.id.toString().mid(1, 36))), qPrintable(xml));
    QVERIFY2(!xml.contains(QStringLiteral("type=")), qPrintable(xml));

    const QtSmartPtr<QtSoapType> parsed = QtSoapTypeFactory::instance().soapType(parseXml(xml).documentElement());
    QCOMPARE(kindOf(parsed), QStringLiteral("struct"));
    // The member was written as d4p1:s and is found as plain "s": once parsed with namespaces, the
    // prefix has turned into the contract namespace.
    QCOMPARE((*parsed)[QStringLiteral("s")].name().uri(), DataContractStruct::ContractNamespace());

    AllTypesRecord copy;
    copy.FromQtSoapStruct(static_cast<const QtSoapStruct &>(*parsed));
    // Three fields are compared again one by one, so the test does not rest on DiffrentFields()
    // alone.
    QCOMPARE(copy.DiffrentFields(record).size(), 0);
    QCOMPARE(copy.s, record.s);
    QCOMPARE(copy.l, record.l);
    QCOMPARE(copy.id, record.id);
}

// Builds, writes and parses messages on eight threads at once, which share the type factory and
// the item returned for failed lookups. The numbers t * 1000 + r do not repeat, as r stays below
// 200: thread 3 in round 7 uses 3007. A value leaking from another thread therefore shows as a
// mismatch.
void TestSoapValues::concurrentUse()
{
    constexpr int threads = 8;
    constexpr int rounds = 200;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it, while failures is shared. The workers
        // count failures instead of using QCOMPARE, which would only return from the lambda.
        workers.emplace_back([t, &failures]() {
            for (int r = 0; r < rounds; ++r) {
                QtSoapMessage request;
                request.setMethod(QStringLiteral("Op"), QStringLiteral("urn:op/"));
                request.addMethodArgument(QStringLiteral("n"), QString(), t * 1000 + r);
                const QString text = request.toXmlString();

                QtSoapMessage answer;
                const QString body = QStringLiteral("<R><V>%1</V><L type=\"Array\"><i>x</i></L></R>").arg(t * 1000 + r);
                if (!answer.setContent(envelope(body)) || answer.returnValue().toInt() != t * 1000 + r
                    || !text.contains(QStringLiteral("<n>%1</n>").arg(t * 1000 + r))
                    || answer.method()[QStringLiteral("missing")].isValid()
                    || answer.method()[QStringLiteral("missing")].name().name() != QString())
                    ++failures;
            }
        });
    }
    // Joining has to come before the result is read, and before failures, which the workers refer
    // to, goes out of scope.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(failures.load(), 0);
}

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSoapValues)
#include "tst_soapvalues.moc"
