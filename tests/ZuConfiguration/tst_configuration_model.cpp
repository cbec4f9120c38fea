/*
 * Checks a model of devices, properties and IO slots with Qt Test, mostly by comparing exact text:
 * identifiers, property values, generated declarations and exception messages. A test with many
 * cases has a partner with the suffix _data that fills a table; the test then fetches one row by
 * column name and applies it to newly built objects. A value set at the site goes down to a
 * device, to its property and on to the slots of that device's IOs. Expected exceptions pass
 * through FailureOf, which turns them into text. The tests share no state, so none relies on
 * another having run.
 */
#include "FunctionDeclaration.h"
#include "SlotParam.h"
#include "ZuConfigTestSite.h"
#include "ZuException.h"
#include "ZuIPropertyLooper.h"
#include "ZuMultiProgramControl.h"
#include "ZuReadTask.h"
#include "ZuWriteTask.h"
#include "ZuSingleProgramControl.h"
#include "ZuTProperty.h"

#include <QDomDocument>
#include <QtTest>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// Stops after a given number of properties.
class CountingLooper : public ZuIPropertyLooper
{
public:
    // With stopAt 2 the second property ends the walk. With -1 the number of visits never matches,
    // so the walk runs to its end.
    explicit CountingLooper(int stopAt) : m_stopAt(stopAt) {}
    bool OnProperty(ZuIProperty &property) override
    {
        // Recorded before the decision, so the property that ends the walk is in the list as well.
        visited.append(property.GetIdentify().ToString());
        return visited.size() != m_stopAt;
    }
    QStringList visited;

private:
    int m_stopAt;
};

// A slot that records its notifications instead of running a script.
class RecordingSlot : public ZuIOSlot
{
public:
    // Appending the slot's own script text lets a test count how often a notification led to
    // execution. It also works without the IO that ZuIOSlot's own Execute needs.
    void Execute() const override { runs.append(GetScript()); }
    // Mutable because Execute is const, yet the record must grow with each run.
    mutable QStringList runs;
};

// The xml has to be well formed, as the result of the parse is not looked at here.
QDomElement element(QDomDocument &document, const QString &xml)
{
    document.setContent(xml);
    return document.documentElement();
}

} // namespace

// Qt Test finds the tests through the meta-object, which is why they are private slots. A data
// function must be named exactly like its test plus _data, or the test gets no rows and QFETCH
// finds no column.
class TestConfigurationModel : public QObject
{
    Q_OBJECT

private slots:
    void identifiers_data();
    void identifiers();
    void propertyText_data();
    void propertyText();
    void newProperty();
    void deviceLookups();
    void setNotifiesSlots();
    void slotCheck_data();
    void slotCheck();
    void declarations();
    void routing_data();
    void routing();
    void kindFactories_data();
    void kindFactories();
    void programControlKinds();
};

// IsParent and Contains both ask whether id stands above other, but by different rules. IsParent
// compares plain text, so "A.B" is a parent of "A.BC". Contains goes by whole parts, so ".COM1"
// does not contain ".COM10.Temp": after ".COM1" comes "0", not a dot. Operations with one operand
// leave other empty.
void TestConfigurationModel::identifiers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");

    QTest::newRow("IsParent prefix") << "IsParent" << "A.B" << "A.BC" << "true";
    QTest::newRow("IsParent self") << "IsParent" << "A.B" << "A.B" << "true";
    QTest::newRow("IsParent empty") << "IsParent" << "" << "X.Y" << "true";
    QTest::newRow("IsParent no") << "IsParent" << "A.B" << "A" << "false";
    QTest::newRow("Contains below") << "Contains" << "A.B" << "A.B.C" << "true";
    QTest::newRow("Contains self") << "Contains" << "A.B" << "A.B" << "true";
    QTest::newRow("Contains text prefix") << "Contains" << ".COM1" << ".COM10.Temp" << "false";
    QTest::newRow("Contains empty parent") << "Contains" << "" << ".COM1.T" << "true";
    // Contains wants a dot right after the parent's text. For an empty parent this means that the
    // other identifier must begin with a dot, as ".COM1.T" does and "dev.T" does not.
    QTest::newRow("Contains empty parent, no dot") << "Contains" << "" << "dev.T" << "false";
    // Last keeps the dot in front of the part it returns. Generated function names show it again,
    // as in ".dev1_BuildPackage" in declarations().
    QTest::newRow("Last") << "Last" << "A.B.C" << "" << ".C";
    QTest::newRow("Last no dot") << "Last" << "ABC" << "" << "ABC";
    QTest::newRow("Last dot at end") << "Last" << "A." << "" << ".";
    // Add puts in the dot even when the left side is empty, which is how a top-level identifier
    // gets its leading dot.
    QTest::newRow("Add under empty") << "Add" << "" << "COM1" << ".COM1";
    QTest::newRow("Add") << "Add" << ".COM1" << "Temp" << ".COM1.Temp";
    QTest::newRow("CutParent") << "CutParent" << "A.B.C" << "A" << "B.C";
    QTest::newRow("CutParent self") << "CutParent" << "A.B" << "A.B" << "";
    // The cut goes by length: the parent's text and one more character are dropped. "A.B.C" under
    // "A" loses two characters and leaves "B.C"; "A.BCD" under "A.B" loses four and leaves "D".
    QTest::newRow("CutParent text prefix") << "CutParent" << "A.BCD" << "A.B" << "D";
    QTest::newRow("CutParent not a parent") << "CutParent" << "X.B" << "A" << "throw:不是父子关系ID1：A，ID2：X.B";
    // Count is the number of dots plus one, with empty parts counted: ".COM1.T" has "", "COM1" and
    // "T", so 3.
    QTest::newRow("Count empty") << "Count" << "" << "" << "1";
    QTest::newRow("Count one") << "Count" << "A" << "" << "1";
    QTest::newRow("Count empty part") << "Count" << "A..B" << "" << "3";
    QTest::newRow("Count full") << "Count" << ".COM1.T" << "" << "3";
}

void TestConfigurationModel::identifiers()
{
    QFETCH(QString, operation);
    QFETCH(QString, id);
    QFETCH(QString, other);
    QFETCH(QString, expected);

    const ZuIdentify self(id);
    const ZuIdentify second(other);
    QString actual;
    const QString failure = FailureOf([&] {
        // Results are brought to text so that one column can hold truth values, identifiers and
        // counts. An operation name that matches no branch ends in the last one and runs as Count.
        if (operation == QLatin1String("IsParent"))
            actual = self.IsParent(second) ? "true" : "false";
        else if (operation == QLatin1String("Contains"))
            actual = self.Contains(second) ? "true" : "false";
        else if (operation == QLatin1String("Last"))
            actual = self.Last().ToString();
        else if (operation == QLatin1String("Add"))
            actual = self.Add(second).ToString();
        else if (operation == QLatin1String("CutParent"))
            actual = self.CutParent(second).ToString();
        else
            actual = QString::number(self.Count());
    });
    // The prefix keeps an exception apart from a result with the same text. An empty failure means
    // that nothing was thrown; actual may then be empty too, as when "A.B" is cut by itself.
    QCOMPARE(failure.isEmpty() ? actual : QStringLiteral("throw:") + failure, expected);
}

// The text column is what the property reports after reading the input, and literal is the same
// value as GetValueLiteral writes it. In these rows the two differ only for the string, which gets
// quotes and a backslash before the inner quote.
void TestConfigurationModel::propertyText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");

    // Whole-number kinds accept fractions and exponents and cut toward zero, so -3.5 becomes -3
    // and not -4.
    QTest::newRow("int 12.9") << int(IntProperty) << "12.9" << "12" << "12";
    QTest::newRow("int -3.5") << int(IntProperty) << "-3.5" << "-3" << "-3";
    QTest::newRow("int 1e3") << int(IntProperty) << "1e3" << "1000" << "1000";
    QTest::newRow("int abc") << int(IntProperty) << "abc" << "0" << "0";
    QTest::newRow("int empty") << int(IntProperty) << "" << "0" << "0";
    // A value out of range becomes 0, not the nearest limit: 3000000000 is above 2147483647, and
    // 40000 in the next row is above 32767.
    QTest::newRow("int beyond range") << int(IntProperty) << "3000000000" << "0" << "0";
    QTest::newRow("short 40000") << int(ShortProperty) << "40000" << "0" << "0";
    QTest::newRow("short -5") << int(ShortProperty) << "-5" << "-5" << "-5";
    // This is 2^53 + 1, which a double cannot hold. The row would fail if long input were read by
    // way of a double, since that gives 9007199254740992.
    QTest::newRow("long") << int(LongProperty) << "9007199254740993" << "9007199254740993" << "9007199254740993";
    // Doubles are written with six significant digits, so a value that is set and read back as
    // text can lose digits.
    QTest::newRow("double") << int(DoubleProperty) << "3.14159265" << "3.14159" << "3.14159";
    QTest::newRow("double big") << int(DoubleProperty) << "1234567" << "1.23457e+06" << "1.23457e+06";
    QTest::newRow("float") << int(FloatProperty) << "0.25" << "0.25" << "0.25";
    QTest::newRow("text with quote") << int(StringProperty) << "a\"b" << "a\"b" << "\"a\\\"b\"";
    QTest::newRow("date") << int(DateTimeProperty) << "2014-07-01T08:05:09" << "2014-07-01 08:05:09"
                          << "2014-07-01 08:05:09";
    QTest::newRow("null date") << int(DateTimeProperty) << "" << "" << "";
    QTest::newRow("uuid") << int(UuidProperty) << "67c8770b-44f1-410a-ab9a-f9b5446f13ee"
                          << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}" << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}";
    // Unreadable text gives the null UUID. The text form has braces whether or not the input had
    // them, as the row before shows.
    QTest::newRow("uuid garbage") << int(UuidProperty) << "x" << "{00000000-0000-0000-0000-000000000000}"
                                  << "{00000000-0000-0000-0000-000000000000}";
}

void TestConfigurationModel::propertyText()
{
    QFETCH(int, kind);
    QFETCH(QString, input);
    QFETCH(QString, text);
    QFETCH(QString, literal);

    const QSharedPointer<ZuIProperty> property = MakeProperty(PropertyKind(kind), QStringLiteral("p"));
    // The set reports success for unreadable input too: "abc" for an int returns true and stores
    // 0. The return value therefore does not tell whether the text was a proper number.
    QVERIFY(property->SetValueString(input));
    QCOMPARE(property->GetValueString(), text);
    QCOMPARE(property->GetValueLiteral(), literal);
    // The value field is the property's own: a clone holds the same value under the same name.
    const ZuFieldPtr clone = property->CloneValueField();
    QCOMPARE(clone->GetName(), QStringLiteral("p"));
    QCOMPARE(clone->ToString(), text);
    QVERIFY(property->GetField()->IsEqual(*clone));
    // Field types and property kinds must share one numbering, so a kind added to one needs the
    // same value in the other.
    QCOMPARE(property->GetField()->GetType(), kind);
}

void TestConfigurationModel::newProperty()
{
    ZuDevice device;
    device.SetChannelId(ZuIdentify(QStringLiteral(".COM1")));
    // Relies on the kinds being consecutive from LongProperty to ShortProperty. A kind added after
    // ShortProperty is not covered until the upper bound moves.
    for (int kind = LongProperty; kind <= ShortProperty; ++kind) {
        const QSharedPointer<ZuIProperty> property(ZuPropertyFactory().Create(PropertyKind(kind)));
        property->setDevice(&device);
        QCOMPARE(int(property->GetPropertyKind()), kind);
        // A new property has an empty name, and the device's identifier is still joined to it with
        // a dot, which leaves ".COM1." with the dot at its end.
        QCOMPARE(property->GetIdentify().ToString(), QStringLiteral(".COM1."));
        QCOMPARE(property->GetDevice(), &device);
    }
    const QSharedPointer<ZuIProperty> text = MakeProperty(StringProperty, QStringLiteral("a"));
    bool changed = false;
    // The return value says whether the set worked, and changed says whether the text became
    // different. Setting the same "x" again gives true with changed false.
    QVERIFY(text->ChangeValueString(QStringLiteral("x"), changed));
    QVERIFY(changed);
    QVERIFY(text->ChangeValueString(QStringLiteral("x"), changed));
    QVERIFY(!changed);
}

void TestConfigurationModel::deviceLookups()
{
    ZuConfigTestSite fixture;
    QCOMPARE(fixture.device->GetIdentify().ToString(), QStringLiteral(".COM1"));
    QCOMPARE(fixture.device->GetChannelId().ToString(), QStringLiteral(".COM1"));

    // The device keeps both properties named A, and a lookup by identifier takes the first.
    // Setting 5 below changes index 0 and leaves the 2 at index 1.
    fixture.Add(IntProperty, QStringLiteral("A"), QStringLiteral("1"));
    fixture.Add(IntProperty, QStringLiteral("A"), QStringLiteral("2"));
    fixture.Add(IntProperty, QStringLiteral("B"), QStringLiteral("3"));
    QSharedPointer<ZuClockReadPropertyIO> first(new ZuClockReadPropertyIO);
    first->SetIdentify(QStringLiteral("r1"));
    QSharedPointer<ZuClockReadPropertyIO> second(new ZuClockReadPropertyIO);
    second->SetIdentify(QStringLiteral("r2"));
    fixture.device->AddIO(first);
    fixture.device->AddIO(second);

    QCOMPARE(fixture.device->FindIO(ZuIdentify(QStringLiteral(".COM1.r2"))), QSharedPointer<ZuIIO>(second));
    QVERIFY(!fixture.device->FindIO(ZuIdentify(QStringLiteral(".COM1.r3"))));
    QCOMPARE(fixture.device->GetPropertyValue(ZuIdentify(QStringLiteral(".COM1.A"))), QStringLiteral("1"));
    QVERIFY(fixture.device->SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.A")), QStringLiteral("5")));
    QCOMPARE(fixture.device->GetProperties().at(0)->GetValueString(), QStringLiteral("5"));
    QCOMPARE(fixture.device->GetProperties().at(1)->GetValueString(), QStringLiteral("2"));
    // On a device an unknown identifier is an exception, with different messages for get and set.
    // The site instead returns false for an identifier that no device takes, as routing() checks.
    QCOMPARE(FailureOf([&] { fixture.device->GetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Z"))); }),
             QStringLiteral("无法获取，没有找到此ID的属性，ID：.COM1.Z"));
    QCOMPARE(FailureOf([&] { fixture.device->SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Z")), "1"); }),
             QStringLiteral("无法赋值，没有找到此ID的属性，ID：.COM1.Z"));

    CountingLooper looper(2);
    // LoopProperty returns false when the looper breaks it off and true when it runs through. Here
    // it ends after the two properties named A, so B is not visited.
    QVERIFY(!fixture.device->LoopProperty(looper));
    QCOMPARE(looper.visited, QStringList({".COM1.A", ".COM1.A"}));
    CountingLooper all(-1);
    QVERIFY(fixture.site.LoopProperty(all));
    QCOMPARE(all.visited.size(), 3);
}

void TestConfigurationModel::setNotifiesSlots()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("Temp"), QStringLiteral("1"));
    QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
    fixture.device->AddIO(io);
    QSharedPointer<RecordingSlot> onSet(new RecordingSlot);
    onSet->SetScript(QStringLiteral("set"));
    // The flags of SlotParam come in the order set, changed. This slot listens to sets, and the
    // next one only to sets that alter the text.
    onSet->AddParam(SlotParam(QStringLiteral(".COM1.Temp"), true, false));
    QSharedPointer<RecordingSlot> onChange(new RecordingSlot);
    onChange->SetScript(QStringLiteral("changed"));
    onChange->AddParam(SlotParam(QStringLiteral(".COM1.Temp"), false, true));
    io->AddSlot(onSet);
    io->AddSlot(onChange);
    // AddSlot also gives the slot its link back to the IO, which CreateFunction and Execute need.
    QCOMPARE(onSet->GetIO(), static_cast<ZuIIO *>(io.data()));

    // Takes the text from 1 to 2, which is both a set and a change, so both slots run. The second
    // set is cut to 2 and reaches only onSet.
    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Temp")), QStringLiteral("2")));
    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Temp")), QStringLiteral("2.4")));
    QCOMPARE(onSet->runs.size(), 2);
    QCOMPARE(onChange->runs.size(), 1); // "2.4" reads 2: the text did not change
}

// The slot under test has one entry, .COM1.Temp with the set flag alone. A notification is
// accepted when it names the same property and shares at least one raised flag with the entry: set
// and changed together share set, changed alone shares nothing.
void TestConfigurationModel::slotCheck_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("isOnSeted");
    QTest::addColumn<bool>("isOnChanged");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("same set") << ".COM1.Temp" << true << false << true;
    QTest::newRow("set and changed") << ".COM1.Temp" << true << true << true;
    QTest::newRow("changed only") << ".COM1.Temp" << false << true << false;
    QTest::newRow("no flag") << ".COM1.Temp" << false << false << false;
    QTest::newRow("other property") << ".COM1.Other" << true << true << false;
}

void TestConfigurationModel::slotCheck()
{
    QFETCH(QString, property);
    QFETCH(bool, isOnSeted);
    QFETCH(bool, isOnChanged);
    QFETCH(bool, accepted);

    ZuIOSlot slot;
    const SlotParam notification(property, isOnSeted, isOnChanged);
    QVERIFY(!slot.Check(notification)); // without entries nothing triggers it
    slot.AddParam(SlotParam(QStringLiteral(".COM1.Temp"), true, false));
    QCOMPARE(slot.Check(notification), accepted);
}

void TestConfigurationModel::declarations()
{
    ZuWorkSite site;
    QSharedPointer<ZuDevice> device(new ZuDevice);
    // An identifier of two parts brings out two rules: function names use only its last part,
    // ".dev1", while property names lose the whole "line1.dev1." in front.
    device->SetChannelId(ZuIdentify(QStringLiteral("line1.dev1")));
    site.AddDevice(device);
    QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
    // The third identifier starts with the same text as the device's but belongs to line1.dev10.
    // Shortening goes by whole parts, so it stays complete in the texts below.
    io->SetPropertys({ZuIdentify(QStringLiteral("line1.dev1.temp")), ZuIdentify(QStringLiteral("line1.dev1.hum")),
                      ZuIdentify(QStringLiteral("line1.dev10.x"))});
    device->AddIO(io);
    QCOMPARE(io->CreateRequestFunction(),
             QStringLiteral("void .dev1_BuildPackage(_out_ Package, _out_ temp, _out_ hum, _out_ line1.dev10.x)"));
    QCOMPARE(io->CreateAcceptFunction(),
             QStringLiteral("bool .dev1_AnalysePackage(_in_ Package, _in_ temp, _in_ hum, _in_ line1.dev10.x)"));
    QCOMPARE(io->BuildSlotArguments(), QStringLiteral("[temp, hum, line1.dev10.x]"));
    // The number in parentheses is the step count of the program control, here 3. A single program
    // control has a step count of 0, and then the suffix is left out, just as with no control set.
    QSharedPointer<ZuMultiProgramControl> steps(new ZuMultiProgramControl);
    steps->SetSteps(QList<ProgramStep>() << ProgramStep() << ProgramStep() << ProgramStep());
    io->SetProgramControl(steps);
    QCOMPARE(io->BuildSlotArguments(), QStringLiteral("[temp, hum, line1.dev10.x](3)"));
    io->SetProgramControl(QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl));
    QCOMPARE(io->BuildSlotArguments(), QStringLiteral("[temp, hum, line1.dev10.x]"));

    // The slot of an IO of ".COM1".
    ZuConfigTestSite fixture;
    QSharedPointer<ZuClockReadPropertyIO> comIO(new ZuClockReadPropertyIO);
    comIO->SetPropertys({ZuIdentify(QStringLiteral(".COM1.Temp"))});
    fixture.device->AddIO(comIO);
    QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
    slot->AddParam(SlotParam(QStringLiteral(".COM1.Temp"), true, false));
    slot->AddParam(SlotParam(QStringLiteral("Other.X"), true, false));
    slot->AddParam(SlotParam(QStringLiteral(".COM10.Y"), true, false));
    comIO->AddSlot(slot);
    // The IO's own arguments come first as one bracketed _out_ parameter, followed by the slot's
    // entries as _in_ parameters, so Temp appears in both places. Entries outside the device .COM1
    // keep their full identifier.
    QCOMPARE(slot->CreateFunction(),
             QStringLiteral("void .COM1_Slot(_out_ [Temp], _in_ Temp, _in_ Other.X, _in_ .COM10.Y)"));

    // This slot was never given to AddSlot. With no IO behind it, both building the declaration
    // and executing throw.
    ZuIOSlot lonely;
    QCOMPARE(FailureOf([&] { lonely.CreateFunction(); }), QStringLiteral("没有要执行的IO"));
    QCOMPARE(FailureOf([&] { lonely.Execute(); }), QStringLiteral("没有要执行的IO"));

    QCOMPARE(SlotArgumentsText({"a", "b"}, 0), QStringLiteral("[a, b]"));
    QCOMPARE(SlotArgumentsText({"a", "b"}, 3), QStringLiteral("[a, b](3)"));
    FunctionDeclaration declaration(QStringLiteral("void"), QStringLiteral("f"));
    declaration.AddParameter(QStringLiteral("x"), true, true);
    QCOMPARE(declaration.DeclarationText(), QStringLiteral("void f(_inout_ x)"));
    // AddParameter accepts a parameter with neither flag raised; the exception comes only when the
    // text is built.
    declaration.AddParameter(QStringLiteral("y"), false, false);
    QCOMPARE(FailureOf([&] { declaration.DeclarationText(); }), QStringLiteral("参数类型错误"));
}

void TestConfigurationModel::routing_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("device"); // the device that takes it, empty for none

    QTest::newRow("first device") << ".COM1.Temp" << ".COM1";
    // ".COM10.Temp" also starts with the text ".COM1", and that device was added first. A plain
    // prefix comparison would send the identifier to the wrong device.
    QTest::newRow("not by text prefix") << ".COM10.Temp" << ".COM10";
    QTest::newRow("device itself") << ".COM10" << ".COM10";
    QTest::newRow("no device") << ".COM2.Temp" << "";
    QTest::newRow("no dot") << "COM1.Temp" << "";
}

void TestConfigurationModel::routing()
{
    QFETCH(QString, id);
    QFETCH(QString, device);

    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("Temp"), QStringLiteral("1"));
    QSharedPointer<ZuDevice> other(new ZuDevice);
    other->SetChannelId(ZuIdentify(QStringLiteral(".COM10")));
    // Both devices have a property named Temp, so finding one is not enough; the test has to
    // compare the identifier of the device that owns it.
    other->AddProperty(MakeProperty(IntProperty, QStringLiteral("Temp"), QStringLiteral("2")));
    fixture.site.AddDevice(other);

    const QSharedPointer<ZuIProperty> found = fixture.site.FindProperty(ZuIdentify(id));
    // No property is found for identifiers that no device takes, nor for .COM10, which names a
    // device and not a property. The set is tried only for the first group, where the site has to
    // return false.
    if (device.isEmpty() || id == device) {
        QVERIFY(!found);
        if (device.isEmpty())
            QVERIFY(!fixture.site.SetPropertyValue(ZuIdentify(id), QStringLiteral("7")));
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->GetDevice()->GetIdentify().ToString(), device);
    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(id), QStringLiteral("7")));
    QCOMPARE(found->GetValueString(), QStringLiteral("7"));
    QCOMPARE(fixture.site.FindChannel(ZuIdentify(QStringLiteral(".COM1"))),
             QSharedPointer<ZuIChannel>(fixture.channel));
    // Channels are found by their whole identifier, leading dot included.
    QVERIFY(!fixture.site.FindChannel(ZuIdentify(QStringLiteral("COM1"))));
}

void TestConfigurationModel::kindFactories_data()
{
    QTest::addColumn<QString>("list");      // owner element name, list key, kind attribute
    QTest::addColumn<QString>("kindText");  // "-" for no attribute
    QTest::addColumn<QString>("made");      // the class made, or "" for a skipped item

    QTest::newRow("device, no kind") << "Device" << "-" << "ZuDevice";
    // A number with no class behind it gives a null proxy, and the item is skipped without an
    // exception.
    QTest::newRow("device 1 skipped") << "Device" << "1" << "";
    QTest::newRow("property, no kind") << "Property" << "-" << "long";
    QTest::newRow("property 7") << "Property" << "7" << "short";
    QTest::newRow("property 2") << "Property" << "2" << "QString";
    QTest::newRow("property 8 skipped") << "Property" << "8" << "";
    // Text that is not a number counts as kind 0, the same as an absent attribute, and so makes a
    // long property.
    QTest::newRow("property abc") << "Property" << "abc" << "long";
    QTest::newRow("IO, no kind") << "IO" << "-" << "ZuClockReadPropertyIO";
    QTest::newRow("IO 1") << "IO" << "1" << "ZuModifyPropertyIO";
    QTest::newRow("IO 2 skipped") << "IO" << "2" << "";
    QTest::newRow("slot, no kind") << "Slot" << "-" << "ZuIOSlot";
    QTest::newRow("task, no kind") << "Task" << "-" << "ZuReadTask";
    QTest::newRow("task 1") << "Task" << "1" << "ZuWriteTask";
    QTest::newRow("task -1 skipped") << "Task" << "-1" << "";
}

void TestConfigurationModel::kindFactories()
{
    QFETCH(QString, list);
    QFETCH(QString, kindText);
    QFETCH(QString, made);

    QDomDocument document;
    // The attribute is named after the list, for example PropertyKind="7" for a short property.
    const QString kindAttribute = list + QStringLiteral("Kind");
    const QDomElement item = element(document, kindText == QLatin1String("-")
                                                   ? QStringLiteral("<Item/>")
                                                   : QStringLiteral("<Item %1=\"%2\"/>").arg(kindAttribute, kindText));
    // The owners are declared before the proxy and so are destroyed after it. The object made
    // points back to its owner, which must still exist while the object does.
    ZuDevice device;
    ZuClockReadPropertyIO io;
    ZuWorkSite site;
    ZuFieldsObjectProxyPtr proxy;
    if (list == QLatin1String("Device"))
        proxy = ZuDeviceCreator(&site)(item);
    else if (list == QLatin1String("Property"))
        proxy = ZuPropertyCreator(&device)(item);
    else if (list == QLatin1String("IO"))
        proxy = ZuIOCreator(&device)(item);
    else if (list == QLatin1String("Slot"))
        proxy = ZuSlotCreator(&io)(item);
    else
        proxy = ZuTaskCreator()(item);

    if (made.isEmpty()) {
        QVERIFY(!proxy);
        return;
    }
    QVERIFY(proxy);
    ZuFieldsObject *object = proxy->Get();
    QString actual;
    // The class is found by trying one type after another. A class has to be tried before any base
    // class of its own, or the base's branch would take it and give the wrong name.
    if (auto *d = dynamic_cast<ZuDevice *>(object)) {
        actual = QStringLiteral("ZuDevice");
        QCOMPARE(d->GetWorkSite(), static_cast<ZuIWorkSite *>(&site));
    } else if (auto *p = dynamic_cast<ZuIProperty *>(object)) {
        QCOMPARE(p->GetDevice(), static_cast<ZuIDevice *>(&device));
        // Indexed by kind, so the order must follow the enum: 0 is long, 2 is QString, 7 is short.
        // An added kind needs its entry at its own number.
        static const char *const types[] = {"long", "int", "QString", "QDateTime", "QUuid", "double", "float", "short"};
        actual = QLatin1String(types[p->GetPropertyKind()]);
    } else if (auto *m = dynamic_cast<ZuModifyPropertyIO *>(object)) {
        actual = QStringLiteral("ZuModifyPropertyIO");
        QCOMPARE(m->GetDevice(), static_cast<ZuIDevice *>(&device));
    } else if (dynamic_cast<ZuClockReadPropertyIO *>(object)) {
        actual = QStringLiteral("ZuClockReadPropertyIO");
    } else if (auto *s = dynamic_cast<ZuIOSlot *>(object)) {
        actual = QStringLiteral("ZuIOSlot");
        QCOMPARE(s->GetIO(), static_cast<ZuIIO *>(&io));
    } else if (dynamic_cast<ZuWriteTask *>(object)) {
        actual = QStringLiteral("ZuWriteTask");
    } else if (dynamic_cast<ZuReadTask *>(object)) {
        actual = QStringLiteral("ZuReadTask");
    }
    QCOMPARE(actual, made);
}

void TestConfigurationModel::programControlKinds()
{
    ZuFactory<ProgramControlKind, ZuIProgramControl> factory;
    g_RegisterProgramControl(factory);
    g_RegisterProgramControl(factory); // registering again leaves the same content
    // Create hands over ownership of a new object, hence the scoped pointers. For the unregistered
    // kind 2 it returns null.
    QScopedPointer<ZuIProgramControl> single(factory.Create(SingleProgramControl));
    QScopedPointer<ZuIProgramControl> multi(factory.Create(MultiProgramControl));
    QVERIFY(!factory.Create(ProgramControlKind(2)));
    QCOMPARE(single->GetProgramControlKind(), SingleProgramControl);
    QCOMPARE(multi->GetProgramControlKind(), MultiProgramControl);
    QCOMPARE(single->StepCount(), 0);
    // The single control refuses SetSteps and the multi control refuses SetArguments, with the
    // same message, so a caller has to know the kind first.
    QCOMPARE(FailureOf([&] { single->SetSteps({}); }), QStringLiteral("不可能调用"));
    QCOMPARE(FailureOf([&] { multi->SetArguments({}); }), QStringLiteral("不可能调用"));
    QVERIFY(single->GetIdentify().IsEmpty());
}

// Supplies main() and runs the class. The moc output has to be included in this source file
// because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestConfigurationModel)
#include "tst_configuration_model.moc"
