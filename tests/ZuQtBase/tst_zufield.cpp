/*
 * Checks how typed fields turn their values into text and read them back. One direction starts
 * from a value and compares its plain, quoted, SOAP and SQL forms, then feeds these back into a
 * clone; the other starts from text, good or bad, and looks at what is stored. Unreadable input is
 * expected to give the type's zero or empty value rather than an exception. The remaining tests
 * fix the type codes, the tolerance when comparing floating values, what a clone shares with its
 * source, and the escaping of quoted strings.
 */
#include "ZuFieldOwnValueT.h"
#include "ZuFieldT.h"
#include "ZuException.h"

#include <QtTest>

namespace {
// Bound to a variable outside the field by pointer, so writing to the field changes that variable.
template <typename T>
using Field = ZuFieldT<QJsonObject, QString, T>;
// Keeps the value inside the field, so no outside variable has to outlive it.
template <typename T>
using OwnField = ZuFieldOwnValueT<QJsonObject, QString, T>;

// Reads text into a fresh field of type T and returns the stored value's text form.
template <typename T>
QString readBack(const QString &text)
{
    OwnField<T> field(QStringLiteral("f"));
    field.FromString(text);
    return field.ToString();
}
} // namespace

// Lets a field pointer be carried as test data, which QTest::addColumn needs.
Q_DECLARE_METATYPE(ZuFieldPtr)

class TestZuField : public QObject
{
    Q_OBJECT

private slots:
    void textForms_data();
    void textForms();
    void reading_data();
    void reading();
    void typeCodes();
    void floatingEquality();
    void cloneSemantics();
    void quotedStringIsAScriptLiteral();
};

void TestZuField::textForms_data()
{
    QTest::addColumn<ZuFieldPtr>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("soap");
    QTest::addColumn<QString>("sql");

    using P = ZuFieldPtr;
    const QDateTime when(QDate(2014, 7, 1), QTime(8, 5, 9));
    const QUuid id(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"));

    QTest::newRow("long") << P(new OwnField<long>("f", 42)) << "42" << "42" << "42" << "42";
    // This is 2^53 + 1, which a double cannot hold; a conversion by way of double would end in
    // 992.
    QTest::newRow("long 64-bit") << P(new OwnField<long>("f", 9007199254740993L)) << "9007199254740993"
                                 << "9007199254740993" << "9007199254740993" << "9007199254740993";
    QTest::newRow("int") << P(new OwnField<int>("f", -7)) << "-7" << "-7" << "-7" << "-7";
    QTest::newRow("short") << P(new OwnField<short>("f", 300)) << "300" << "300" << "300" << "300";
    // Only the quoted form adds quotation marks.
    QTest::newRow("string") << P(new OwnField<QString>("f", QStringLiteral("汉字"))) << "汉字"
                            << "\"汉字\"" << "汉字" << "汉字";
    // Only the SOAP form puts a T between date and time.
    QTest::newRow("datetime") << P(new OwnField<QDateTime>("f", when)) << "2014-07-01 08:05:09"
                              << "2014-07-01 08:05:09" << "2014-07-01T08:05:09" << "2014-07-01 08:05:09";
    // The SOAP form drops the braces, the others keep them.
    QTest::newRow("uuid") << P(new OwnField<QUuid>("f", id)) << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"
                          << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}" << "67c8770b-44f1-410a-ab9a-f9b5446f13ee"
                          << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}";
    // Text forms keep six significant digits; SQL gets every digit.
    QTest::newRow("double 0.1+0.2") << P(new OwnField<double>("f", 0.1 + 0.2)) << "0.3" << "0.3" << "0.3"
                                    << "0.30000000000000004";
    // Nine digits rounded to six no longer fit plain notation, hence the exponent.
    QTest::newRow("double big") << P(new OwnField<double>("f", 123456789.0)) << "1.23457e+08"
                                << "1.23457e+08" << "1.23457e+08" << "123456789";
    QTest::newRow("double 12345.678") << P(new OwnField<double>("f", 12345.678)) << "12345.7" << "12345.7"
                                      << "12345.7" << "12345.678";
    QTest::newRow("float") << P(new OwnField<float>("f", 2.5f)) << "2.5" << "2.5" << "2.5" << "2.5";
    // The nearest float is 12345.677734375. The SQL form gives the short digits that lead back to
    // that float, not the digits of its widened value.
    QTest::newRow("float 12345.678") << P(new OwnField<float>("f", 12345.678f)) << "12345.7" << "12345.7"
                                     << "12345.7" << "12345.678";
    QTest::newRow("float 0.1") << P(new OwnField<float>("f", 0.1f)) << "0.1" << "0.1" << "0.1" << "0.1";
    QTest::newRow("bool true") << P(new OwnField<bool>("f", true)) << "1" << "1" << "1" << "1";
    QTest::newRow("bool false") << P(new OwnField<bool>("f", false)) << "0" << "0" << "0" << "0";
    // Each byte becomes the character with the same Latin-1 code, so byte E9 is not treated as
    // broken UTF-8.
    QTest::newRow("bytes") << P(new OwnField<QByteArray>("f", QByteArray("a\xe9z"))) << QString::fromLatin1("a\xe9z")
                           << QString::fromLatin1("a\xe9z") << QString::fromLatin1("a\xe9z")
                           << QString::fromLatin1("a\xe9z");
}

void TestZuField::textForms()
{
    QFETCH(ZuFieldPtr, field);
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QFETCH(QString, soap);
    QFETCH(QString, sql);
    QCOMPARE(field->ToString(), text);
    QCOMPARE(field->ToQuoteString(), quoted);
    QCOMPARE(field->ToSoapString(), soap);
    QCOMPARE(field->ToSqlString(), sql);

    // The SQL form reads back to the very value; the others within the six digits they keep.
    ZuFieldPtr copy(field->Clone());
    copy->FromString(field->ToSqlString());
    QCOMPARE(copy->ToSqlString(), sql);
    const QByteArray tag(QTest::currentDataTag());
    // Six digits are too few for these rows: 12345.678 comes back as 12345.7, which is off by
    // 0.022 and no longer counts as equal. The 0.1 + 0.2 row stays in, because 0.3 lies within the
    // tolerance.
    if (tag == "double big" || tag.endsWith("12345.678"))
        return;
    copy->FromString(field->ToString());
    QVERIFY(copy->IsEqual(*field));
    copy->FromString(field->ToSoapString());
    QVERIFY(copy->IsEqual(*field));
}

void TestZuField::reading_data()
{
    // The type column holds a name that reading() maps to a C++ type; the stored column is the
    // field's text after reading.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");

    // Fractions are cut towards zero, not rounded: 42.9 gives 42 and -3.7 gives -3.
    QTest::newRow("long fraction") << "long" << "42.9" << "42";
    QTest::newRow("long negative fraction") << "long" << "-3.7" << "-3";
    QTest::newRow("long exact above 2^53") << "long" << "9007199254740993" << "9007199254740993";
    QTest::newRow("long exponent") << "long" << "1e3" << "1000";
    // A number beyond the type's range becomes 0 and is not clamped to the nearest limit.
    QTest::newRow("long out of range") << "long" << "1e30" << "0";
    QTest::newRow("long garbage") << "long" << "abc" << "0";
    QTest::newRow("long empty") << "long" << "" << "0";
    QTest::newRow("int fraction") << "int" << "12.7" << "12";
    // Plain narrowing to 32 bits would give -1294967296 here instead of 0.
    QTest::newRow("int beyond range") << "int" << "3000000000" << "0";
    QTest::newRow("int below range") << "int" << "-2147483649" << "0";
    QTest::newRow("int at limit") << "int" << "2147483647" << "2147483647";
    QTest::newRow("short") << "short" << "-5.5" << "-5";
    // Wrapping to 16 bits would give -25536; the limits themselves, such as -32768 below, are
    // still accepted.
    QTest::newRow("short beyond range") << "short" << "40000" << "0";
    QTest::newRow("short at limit") << "short" << "-32768" << "-32768";
    // Letter case does not matter for the words, and numbers other than 0 count as true. Other
    // text and empty input are false.
    QTest::newRow("bool TRUE") << "bool" << "TRUE" << "1";
    QTest::newRow("bool True") << "bool" << "True" << "1";
    QTest::newRow("bool 1") << "bool" << "1" << "1";
    QTest::newRow("bool 2") << "bool" << "2" << "1";
    QTest::newRow("bool 7") << "bool" << "7" << "1";
    QTest::newRow("bool FALSE") << "bool" << "FALSE" << "0";
    QTest::newRow("bool 0") << "bool" << "0" << "0";
    QTest::newRow("bool abc") << "bool" << "abc" << "0";
    QTest::newRow("bool empty") << "bool" << "" << "0";
    QTest::newRow("double garbage") << "double" << "x1" << "0";
    QTest::newRow("uuid braces") << "uuid" << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"
                                 << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}";
    // Braces are optional on input but present in the stored text.
    QTest::newRow("uuid bare") << "uuid" << "67c8770b-44f1-410a-ab9a-f9b5446f13ee"
                               << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}";
    // Unreadable text gives the null UUID.
    QTest::newRow("uuid garbage") << "uuid" << "nope" << "{00000000-0000-0000-0000-000000000000}";
    QTest::newRow("datetime iso") << "datetime" << "2014-07-01T08:05:09" << "2014-07-01 08:05:09";
    QTest::newRow("datetime space") << "datetime" << "2014-07-01 08:05:09" << "2014-07-01 08:05:09";
    // An empty date stays empty in text form and does not turn into some default day.
    QTest::newRow("datetime empty") << "datetime" << "" << "";
}

void TestZuField::reading()
{
    QFETCH(QString, type);
    QFETCH(QString, input);
    QFETCH(QString, stored);

    // A template argument cannot be picked by a string at run time, so each type name has its own
    // branch. A new type name in the table needs a branch here, otherwise result stays empty.
    QString result;
    if (type == QLatin1String("long"))
        result = readBack<long>(input);
    else if (type == QLatin1String("int"))
        result = readBack<int>(input);
    else if (type == QLatin1String("short"))
        result = readBack<short>(input);
    else if (type == QLatin1String("bool"))
        result = readBack<bool>(input);
    else if (type == QLatin1String("double"))
        result = readBack<double>(input);
    else if (type == QLatin1String("uuid"))
        result = readBack<QUuid>(input);
    else if (type == QLatin1String("datetime"))
        result = readBack<QDateTime>(input);
    QCOMPARE(result, stored);
}

void TestZuField::typeCodes()
{
    QCOMPARE(OwnField<long>().GetType(), 0);
    QCOMPARE(OwnField<int>().GetType(), 1);
    QCOMPARE(OwnField<QString>().GetType(), 2);
    QCOMPARE(OwnField<QDateTime>().GetType(), 3);
    QCOMPARE(OwnField<QUuid>().GetType(), 4);
    QCOMPARE(OwnField<double>().GetType(), 5);
    QCOMPARE(OwnField<float>().GetType(), 6);
    QCOMPARE(OwnField<short>().GetType(), 7);
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and could not share one initializer list.
    for (auto getType : {+[] { return OwnField<bool>().GetType(); }, +[] { return OwnField<QByteArray>().GetType(); }}) {
        try {
            getType();
            // Reached only when GetType returns normally; the macro then fails the test and leaves
            // the function.
            QFAIL("no exception");
        } catch (const ZuException &e) {
            QCOMPARE(e.message(), QStringLiteral("未定义类型"));
        }
    }
}

void TestZuField::floatingEquality()
{
    // A difference of 0.000005 counts as equal and one of 0.00002 does not. The field names differ
    // on purpose of the comparison: only the values matter.
    QVERIFY(OwnField<double>("a", 1.0).IsEqual(OwnField<double>("b", 1.000005)));
    QVERIFY(!OwnField<double>("a", 1.0).IsEqual(OwnField<double>("b", 1.00002)));
    QVERIFY(OwnField<float>("a", 1.0f).IsEqual(OwnField<float>("b", 1.000005f)));
}

void TestZuField::cloneSemantics()
{
    // A clone of a bound field points to the same variable, so text read into the clone arrives in
    // member.
    QString member = QStringLiteral("before");
    Field<QString> bound(QStringLiteral("name"), &member);
    QScopedPointer<ZuField<QString, QJsonObject>> boundClone(bound.Clone());
    boundClone->FromString(QStringLiteral("after"));
    QCOMPARE(member, QStringLiteral("after"));
    QCOMPARE(boundClone->GetName(), QStringLiteral("name"));
    QCOMPARE(boundClone->GetValuePtr(), static_cast<void *>(&member));

    // A clone of an owning field has its own storage: after the clone reads 9 the source still
    // holds 5, until CopyValue carries the 9 over.
    OwnField<int> own(QStringLiteral("n"), 5);
    QScopedPointer<ZuField<QString, QJsonObject>> ownClone(own.Clone());
    ownClone->FromString(QStringLiteral("9"));
    QCOMPARE(own.ToString(), QStringLiteral("5"));
    QCOMPARE(ownClone->ToString(), QStringLiteral("9"));
    QVERIFY(ownClone->GetValuePtr() != own.GetValuePtr());

    own.CopyValue(*ownClone);
    QCOMPARE(own.Value(), 9);
}

void TestZuField::quotedStringIsAScriptLiteral()
{
    OwnField<QString> field(QStringLiteral("s"), QStringLiteral("say \"hi\"\\\nnext"));
    // Quotes and the backslash each get a backslash in front, and the line break becomes a
    // backslash followed by the letter n.
    QCOMPARE(field.ToQuoteString(), QStringLiteral("\"say \\\"hi\\\"\\\\\\nnext\""));

    // The literal ends where it should: a value can never close it early.
    OwnField<QString> hostile(QStringLiteral("s"), QStringLiteral("\"); evil(); (\""));
    const QString literal = hostile.ToQuoteString();
    int unescapedQuotes = 0;
    for (int i = 0; i < literal.size(); ++i) {
        // Looking one character back is enough because this value holds no backslash of its own.
        // The test for i == 0 keeps the opening quote from reading before the start. Only the
        // opening and closing quotes should be counted, hence 2.
        if (literal.at(i) == QLatin1Char('"') && (i == 0 || literal.at(i - 1) != QLatin1Char('\\')))
            ++unescapedQuotes;
    }
    QCOMPARE(unescapedQuotes, 2);
}

QTEST_GUILESS_MAIN(TestZuField)
#include "tst_zufield.moc"
