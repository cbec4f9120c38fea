// The farm records: field names and order, the named settings of each device kind, the typed
// setting getters and setters, the wire conversions and the device helpers.
#include "ZuCameraImage.h"
#include "ZuCentralControl.h"
#include "ZuDBSqlserver.h"
#include "ZuDeviceData.h"
#include "ZuDeviceHelperFactory.h"
#include "ZuFarmTables.h"
#include "ZuOperateLog.h"
#include "ZuUserInfo.h"

#include <IceUtil/Exception.h>

#include <QtTest>

#include <functional>
#include <memory>

using namespace tillora;

// Builds farm records in memory, changes or converts them, and compares the result with expected
// values; no service is started and no database opened. Table rows carry callables: a RecordMaker
// creates the record under test, a DeviceChange edits a fresh roller before its getters are read.
// Settings() flattens a device's setting list into texts so that whole lists can be compared at
// once, and Roller() supplies the usual starting device. The wire tests send a record through
// toIce() and back through the constructor that takes the wire object.
typedef std::function<void(ZuDevice &)> DeviceChange;
typedef std::function<ZuFieldsObject *()> RecordMaker;
// Needed before addColumn and QFETCH can carry these types, and it has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(DeviceChange)
Q_DECLARE_METATYPE(RecordMaker)

namespace {

// "name:type:value" per setting, in list order.
QStringList Settings(const ZuDevice &device)
{
    QStringList settings;
    // Keys are left out of the text, so two equal lists say nothing about setting or device keys;
    // tests that care compare those separately. A limit set to 1.5 gives "UP_LIMIT:2:1.5".
    for (const ZuDeviceSettingPtr &setting : device.getSettingList())
        settings << QStringLiteral("%1:%2:%3").arg(setting->getName()).arg(setting->getDataType()).arg(setting->getValue());
    return settings;
}

// Both GUIDs are drawn anew on each call, so two rollers never stand for the same device. The
// constructor itself adds the five roller settings.
ZuDevice Roller()
{
    return ZuDevice(QUuid::createUuid(), QStringLiteral("R-1"), QStringLiteral("卷帘"), KindRoller,
                    QStringLiteral("user"), QUuid::createUuid());
}

} // namespace

// Holds no fields: each slot builds its own records, so the slots depend neither on each other nor
// on their order.
class TestTilloraRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once per row. Renaming only one of them breaks the pair.
    void fields_data();
    void fields();
    void kinds_data();
    void kinds();
    void setDeviceKindRebuilds();
    void typedSettings_data();
    void typedSettings();
    void copiesShareSettings();
    void deviceWireRoundTrip();
    void centralControlWireRoundTrip();
    void sampleLogUserWireRoundTrip();
    void nullOnTheWire();
    void fieldNameOf();
};

void TestTilloraRecords::fields_data()
{
    // A maker instead of a finished record, so that the object is created only when its row runs
    // and the running slot can own it.
    QTest::addColumn<RecordMaker>("make");
    QTest::addColumn<QString>("names");
    // Whether the default constructor draws a key of its own; false means that the key starts as
    // the null GUID.
    QTest::addColumn<bool>("newKey");
    QTest::addColumn<QString>("table");

    QTest::newRow("setting") << RecordMaker([] { return new ZuDeviceSetting; })
                             << "KeyGuid,Name,Value,DeviceId,DataType" << true << ZuFarmTables::DeviceSetting;
    QTest::newRow("device") << RecordMaker([] { return new ZuDevice; })
                            << "KeyGuid,DeviceId,DeviceName,DeviceKind,CentralControlId" << true
                            << ZuFarmTables::Devices;
    QTest::newRow("central control") << RecordMaker([] { return new ZuCentralControl; })
                                     << "KeyGuid,CentralControlID,CentralControlName,UserID" << true
                                     << ZuFarmTables::CentralControl;
    QTest::newRow("sample") << RecordMaker([] { return new ZuDeviceData; })
                            << "KeyGuid,Datetime,DeviceId,Data,DataType" << true << ZuFarmTables::DeviceData;
    QTest::newRow("operation log") << RecordMaker([] { return new ZuOperateLog; })
                                   << "KeyGuid,DeviceId,DateTime,Operate" << false << ZuFarmTables::OperateLog;
    QTest::newRow("user") << RecordMaker([] { return new ZuUserInfo; })
                          << "KeyGuid,IdCard,Tel,PassWord,Address,Name" << false << ZuFarmTables::UserInfo;
    // The spelling of these names differs from the other records ("keyGUID" against "KeyGuid"),
    // and the comparison is case-sensitive.
    QTest::newRow("camera image") << RecordMaker([] { return new ZuCameraImage; })
                                  << "keyGUID,deviceGUID,datetime,imageData" << true << ZuFarmTables::CameraImage;
}

void TestTilloraRecords::fields()
{
    QFETCH(RecordMaker, make);
    QFETCH(QString, names);
    QFETCH(bool, newKey);
    QFETCH(QString, table);
    // Takes over the object the maker allocated. It is deleted through the base class, which
    // therefore needs a virtual destructor.
    const std::unique_ptr<ZuFieldsObject> record(make());
    // Compares the order as well as the names: they are joined by commas without spaces, in the
    // order of Fields().
    QCOMPARE(record->FormatFieldNameList(), names);
    QVERIFY(!table.isEmpty());
    // The first field is the key: a new GUID, or the null one for logs and users.
    const QUuid key(record->Fields().first()->ToString());
    // A text that is no GUID also parses to the null one, so rows with newKey true fail on a
    // malformed key too, while rows with false cannot tell malformed from null.
    QCOMPARE(key.isNull(), !newKey);
    // Enumerations are long fields (type code 0).
    for (const ZuFieldPtr &field : record->Fields()) {
        if (field->GetName() == QLatin1String("DataType") || field->GetName() == QLatin1String("DeviceKind"))
            QCOMPARE(field->GetType(), 0);
    }
}

void TestTilloraRecords::kinds_data()
{
    // A plain number, so that the table can also hold 9, which lies past the named kinds.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("controllable");
    QTest::addColumn<bool>("helper");

    QTest::newRow("0 temperature") << 0 << QStringList() << false << true;
    QTest::newRow("1 humidity") << 1 << QStringList() << false << true;
    // The one setting here that starts out true; the RUN_STATUS flags of the kinds below start
    // false.
    QTest::newRow("2 infrared") << 2 << QStringList{"WARN_VALID:3:true"} << false << true;
    // The middle number is the type code: 0 for the integer lengths, 2 for the limits read as
    // float, 3 for bool. The order counts, since the lists are compared position by position.
    QTest::newRow("3 roller") << 3
                              << QStringList{"UP_LIMIT:2:0", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0", "STEP_LEN:0:0",
                                             "RUN_STATUS:3:false"}
                              << true << true;
    QTest::newRow("4 water") << 4 << QStringList{"RUN_STATUS:3:false"} << true << true;
    QTest::newRow("5 light") << 5 << QStringList{"RUN_STATUS:3:false"} << true << true;
    QTest::newRow("6 temhum") << 6 << QStringList() << false << true;
    QTest::newRow("7 air") << 7 << QStringList() << false << true;
    QTest::newRow("8 camera") << 8 << QStringList() << false << true;
    // An unknown kind is no error: the device is built without settings, cannot be controlled, and
    // the factory answers null instead of a helper.
    QTest::newRow("9 unknown") << 9 << QStringList() << false << false;
}

void TestTilloraRecords::kinds()
{
    QFETCH(int, kind);
    QFETCH(QStringList, settings);
    QFETCH(bool, controllable);
    QFETCH(bool, helper);

    // Kept in a variable because each setting must name this same key as its owner.
    const QUuid key = QUuid::createUuid();
    ZuDevice device(key, QStringLiteral("D"), QStringLiteral("N"), DeviceKind(kind), QStringLiteral("u"),
                    QUuid::createUuid());
    QCOMPARE(Settings(device), settings);
    // A set drops duplicates, so equal sizes mean that every setting has a key of its own. With
    // RUN_STATUS alone that is 1 and 1, for a kind without settings 0 and 0.
    QSet<QUuid> keys;
    for (const ZuDeviceSettingPtr &setting : device.getSettingList()) {
        QCOMPARE(setting->getDeviceKeyGuid(), key);
        keys.insert(setting->getKeyGuid());
    }
    QCOMPARE(keys.size(), settings.size());
    QCOMPARE(device.isCanContorl(), controllable);
    // Does not depend on the row; it ties the static list, order included, to the three rows
    // marked controllable.
    QCOMPARE(ZuDevice::getCanControlDeviceKinds(), (QList<DeviceKind>{KindRoller, KindWater, KindLight}));

    // The caller owns what the factory returns; null is the answer for a kind without a helper.
    const std::unique_ptr<ZuIDeviceHelper> made(ZuDeviceHelperFactory::instance().CreateObject(DeviceKind(kind), device));
    QCOMPARE(bool(made), helper);
    if (made) {
        // The helpers have no package format of their own: nothing is produced, and the two bytes
        // passed in next leave the settings as they were.
        QVERIFY(made->toPackage().isEmpty());
        made->fromPackage("\x01\x02");
        QCOMPARE(Settings(device), settings);
    }
}

void TestTilloraRecords::setDeviceKindRebuilds()
{
    ZuDevice device = Roller();
    QCOMPARE(device.getStepLength(), 0);
    QVERIFY(!device.isRun());
    // The new kind's settings replace the old ones instead of joining them: the five roller
    // settings go and the single infrared one remains.
    device.setDeviceKind(KindInfrared);
    QCOMPARE(Settings(device), QStringList{"WARN_VALID:3:true"});
    QVERIFY(device.isWarnValid());
    device.setDeviceKind(KindTemperature);
    QVERIFY(device.getSettingList().isEmpty());
}

void TestTilloraRecords::typedSettings_data()
{
    // Each row gives an edit, then what the typed getters must answer after it, then the raw texts
    // left in the list. Getter and text are separate columns because a text that cannot be read
    // stays stored while its getter falls back to 0 or false.
    QTest::addColumn<DeviceChange>("change");
    QTest::addColumn<bool>("run");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("total");
    QTest::addColumn<float>("up");
    QTest::addColumn<float>("down");
    QTest::addColumn<QStringList>("settings");

    // Writes the text directly, past the typed setters, and into every setting of that name. Name
    // and value are captured by copy because the callable runs only after this function has
    // returned.
    const auto set = [](const QString &name, const QString &value) {
        return DeviceChange([=](ZuDevice &d) {
            for (const ZuDeviceSettingPtr &s : d.getSettingList())
                if (s->getName() == name)
                    s->setValue(value);
        });
    };
    const QStringList fresh{"UP_LIMIT:2:0", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0", "STEP_LEN:0:0", "RUN_STATUS:3:false"};

    QTest::newRow("fresh roller") << DeviceChange([](ZuDevice &) {}) << false << 0 << 0 << 0.0f << 0.0f << fresh;
    QTest::newRow("setters") << DeviceChange([](ZuDevice &d) {
        d.setRun(true);
        d.setStepLength(-12);
        d.setTotalLength(300);
        d.setUpLimit(1.5f);
        d.setDownLimit(-0.25f);
    }) << true << -12 << 300 << 1.5f << -0.25f
       << QStringList{"UP_LIMIT:2:1.5", "DOWN_LIMIT:2:-0.25", "TOTAL_LEN:0:300", "STEP_LEN:0:-12", "RUN_STATUS:3:true"};
    // Only the text column proves the rounding: 1234.5678 is stored as "1234.57". QCOMPARE on
    // floats is approximate, with a relative tolerance of about 1 in 100000, and would accept
    // either number.
    QTest::newRow("six significant digits") << DeviceChange([](ZuDevice &d) { d.setUpLimit(1234.5678f); })
                                            << false << 0 << 0 << 1234.57f << 0.0f
                                            << QStringList{"UP_LIMIT:2:1234.57", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0",
                                                           "STEP_LEN:0:0", "RUN_STATUS:3:false"};
    // Reading ignores case, and the stored text is not rewritten to lower case.
    QTest::newRow("true in capitals") << set("RUN_STATUS", "TRUE") << true << 0 << 0 << 0.0f << 0.0f
                                      << QStringList{"UP_LIMIT:2:0", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0",
                                                     "STEP_LEN:0:0", "RUN_STATUS:3:TRUE"};
    // Name and type must both fit. Once RUN_STATUS is an integer setting, setRun(false) leaves its
    // "true" alone and isRun() answers false in spite of that text.
    QTest::newRow("run status of another type") << DeviceChange([](ZuDevice &d) {
        d.getRunSetting()->setValue("true");
        d.getRunSetting()->setDataType(SettingInteger);
        d.setRun(false);
    }) << false << 0 << 0 << 0.0f << 0.0f
       << QStringList{"UP_LIMIT:2:0", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0", "STEP_LEN:0:0", "RUN_STATUS:0:true"};
    // The whole text has to be a number of the setting's type: "12x" is not read as 12, nor "1.5"
    // as 1 for an integer length. Each getter answers 0 and the text survives.
    QTest::newRow("no numbers") << DeviceChange([=](ZuDevice &d) {
        set("STEP_LEN", "12x")(d);
        set("TOTAL_LEN", "1.5")(d);
        set("UP_LIMIT", "abc")(d);
        set("DOWN_LIMIT", "")(d);
    }) << false << 0 << 0 << 0.0f << 0.0f
       << QStringList{"UP_LIMIT:2:abc", "DOWN_LIMIT:2:", "TOTAL_LEN:0:1.5", "STEP_LEN:0:12x", "RUN_STATUS:3:false"};
    // Setters change settings that exist and never add one, so the list stays empty and the
    // getters give their defaults.
    QTest::newRow("missing settings") << DeviceChange([](ZuDevice &d) {
        d.setSettingList(QList<ZuDeviceSettingPtr>());
        d.setRun(true);
        d.setStepLength(5);
        d.setUpLimit(2.0f);
    }) << false << 0 << 0 << 0.0f << 0.0f << QStringList();
    QTest::newRow("first of two names holds") << DeviceChange([](ZuDevice &d) {
        // A copy of the list, so the prepended setting reaches the device only through
        // setSettingList. The setter then turns its 7 into 9, the getter reads that 9, and the
        // roller's own STEP_LEN further back keeps 0.
        QList<ZuDeviceSettingPtr> list = d.getSettingList();
        list.prepend(ZuDeviceSettingPtr::create(SettingInteger, "STEP_LEN", "7", d.getKeyGuid()));
        d.setSettingList(list);
        d.setStepLength(9);
    }) << false << 9 << 0 << 0.0f << 0.0f
       << QStringList{"STEP_LEN:0:9", "UP_LIMIT:2:0", "DOWN_LIMIT:2:0", "TOTAL_LEN:0:0", "STEP_LEN:0:0",
                      "RUN_STATUS:3:false"};
    // Type and value would both read as true here; only the lower-case name keeps isRun() false.
    QTest::newRow("names are case-sensitive") << DeviceChange([](ZuDevice &d) {
        QList<ZuDeviceSettingPtr> list;
        list << ZuDeviceSettingPtr::create(SettingBool, "run_status", "true", d.getKeyGuid());
        d.setSettingList(list);
    }) << false << 0 << 0 << 0.0f << 0.0f << QStringList{"run_status:3:true"};
}

void TestTilloraRecords::typedSettings()
{
    QFETCH(DeviceChange, change);
    QFETCH(bool, run);
    QFETCH(int, step);
    QFETCH(int, total);
    QFETCH(float, up);
    QFETCH(float, down);
    QFETCH(QStringList, settings);

    // A fresh device for each row, because the edits change settings in place.
    ZuDevice device = Roller();
    change(device);
    QCOMPARE(device.isRun(), run);
    QCOMPARE(device.getStepLength(), step);
    QCOMPARE(device.getTotalLength(), total);
    QCOMPARE(device.getUpLimit(), up);
    QCOMPARE(device.getDownLimit(), down);
    // No row adds WARN_VALID to the roller. A missing setting reads as false, and its getter
    // returns null without creating one.
    QVERIFY(!device.isWarnValid());
    QVERIFY(!device.getWarnValidSetting());
    QCOMPARE(Settings(device), settings);
}

void TestTilloraRecords::copiesShareSettings()
{
    // Being const does not protect the settings: the list holds shared pointers, so a change made
    // through a copy shows in this device too.
    const ZuDevice device = Roller();
    ZuDevice copy(device);
    copy.setRun(true);
    QVERIFY(device.isRun());
    ZuDevice assigned;
    assigned = device;
    assigned.setStepLength(4);
    QCOMPARE(device.getStepLength(), 4);
    // A copy that changes its kind gets settings of its own.
    copy.setDeviceKind(KindWater);
    // The change of kind must put new setting objects into the copy. Resetting the shared ones in
    // place would turn this device's RUN_STATUS false as well.
    QVERIFY(device.isRun());
    QVERIFY(!copy.isRun());
}

void TestTilloraRecords::deviceWireRoundTrip()
{
    // Quotes and Chinese characters in the texts, so that a conversion that escapes them or leaves
    // UTF-8 shows up.
    ZuDevice device(QUuid::createUuid(), QStringLiteral("D-'7"), QStringLiteral("水泵 \"pump\""), KindRoller,
                    QStringLiteral("用户-1"), QUuid::createUuid());
    device.setRun(true);
    device.setUpLimit(35.5f);
    const DevicePtr wire = device.toIce();
    QCOMPARE(QString::fromStdString(wire->keyGuid), device.getKeyGuid().toString());
    QCOMPARE(wire->settings.size(), size_t(5));

    const ZuDevice back(wire);
    QCOMPARE(back.getKeyGuid(), device.getKeyGuid());
    QCOMPARE(back.getDeviceID(), device.getDeviceID());
    QCOMPARE(back.getDeviceName(), device.getDeviceName());
    QCOMPARE(back.getDeviceKind(), KindRoller);
    QCOMPARE(back.getCentralControlId(), device.getCentralControlId());
    QCOMPARE(back.getUserID(), device.getUserID());
    QCOMPARE(Settings(back), Settings(device));
    for (int i = 0; i < back.getSettingList().size(); ++i) {
        // Setting keys are compared here because Settings() does not show them; they must cross
        // unchanged, not be drawn anew.
        QCOMPARE(back.getSettingList()[i]->getKeyGuid(), device.getSettingList()[i]->getKeyGuid());
        QCOMPARE(back.getSettingList()[i]->getDeviceKeyGuid(), device.getKeyGuid());
    }
    // fromIce appends behind the settings already there; a kind out of the named ones is kept.
    ZuDevice twice(wire);
    // The constructor has already read five settings and this call adds the same five, hence 10.
    // Whoever refreshes an existing device this way has to empty its list first.
    twice.fromIce(wire);
    QCOMPARE(twice.getSettingList().size(), 10);
    // The wire object is edited in place, so this kind is still set when the key is replaced
    // below; devices read from it earlier are unaffected.
    wire->deviceKind = 77;
    QCOMPARE(ZuDevice(wire).getDeviceKind(), DeviceKind(77));
    // Texts that are no GUID read as the null GUID.
    wire->keyGuid = "not a key";
    QVERIFY(ZuDevice(wire).getKeyGuid().isNull());
}

void TestTilloraRecords::centralControlWireRoundTrip()
{
    ZuCentralControl control;
    control.setCentralControlID(QStringLiteral("C-1"));
    control.setCentralControlName(QStringLiteral("大棚 'one'"));
    control.setUserID(QUuid::createUuid());
    // Two devices with different keys, so that the check of index 1 below also shows that their
    // order is kept.
    control.setDeviceList({ZuDevicePtr::create(Roller()), ZuDevicePtr::create(Roller())});
    QCOMPARE(control.GetKey(), control.getKeyGUID().toString());

    const ZuCentralControl back(control.toIce());
    QCOMPARE(back.getKeyGUID(), control.getKeyGUID());
    QCOMPARE(back.getCentralControlID(), control.getCentralControlID());
    QCOMPARE(back.getCentralControlName(), control.getCentralControlName());
    QCOMPARE(back.getUserID(), control.getUserID());
    QCOMPARE(back.getDeviceList().size(), 2);
    QCOMPARE(back.getDeviceList()[1]->getKeyGuid(), control.getDeviceList()[1]->getKeyGuid());
    QCOMPARE(Settings(*back.getDeviceList()[0]), Settings(*control.getDeviceList()[0]));
}

void TestTilloraRecords::sampleLogUserWireRoundTrip()
{
    // Single-digit month, day, hour, minute and second, so that a part written or read without its
    // leading zero would show.
    const QDateTime when(QDate(2024, 3, 4), QTime(9, 5, 7));
    const ZuDeviceData sample(QUuid::createUuid(), 12345.678, SensorDataType1, when);
    const ZuDeviceData sampleBack(sample.toIce());
    QCOMPARE(sampleBack.getKeyGuid(), sample.getKeyGuid());
    QCOMPARE(sampleBack.getDeviceID(), sample.getDeviceID());
    QCOMPARE(sampleBack.getDatetime(), when);
    // For doubles QCOMPARE allows a relative difference of only about 1e-12, so a wire value cut
    // to six digits, 12345.7, would fail here.
    QCOMPARE(sampleBack.getData(), 12345.678);
    QCOMPARE(sampleBack.getDataType(), SensorDataType1);

    // An invalid time crosses as the text of an invalid time and comes back invalid.
    const ZuDeviceData undated(QUuid::createUuid(), 1.0, SensorDataType0, QDateTime());
    const DeviceDataPtr wire = undated.toIce();
    QCOMPARE(wire->dateTime, std::string());
    QVERIFY(!ZuDeviceData(wire).getDatetime().isValid());
    // A readable date in another layout than the wire's is not guessed at; it gives an invalid
    // time, without an exception.
    wire->dateTime = "2024-03-04 09:05:07";
    QVERIFY(!ZuDeviceData(wire).getDatetime().isValid());

    const ZuOperateLog log(QUuid::createUuid(), QUuid::createUuid(), when, QStringLiteral("打开 'valve'"));
    const ZuOperateLog logBack(log.toIce());
    QCOMPARE(logBack.getKeyGuid(), log.getKeyGuid());
    QCOMPARE(logBack.getDeviceID(), log.getDeviceID());
    QCOMPARE(logBack.getDateTime(), when);
    QCOMPARE(logBack.getOperate(), log.getOperate());

    const ZuUserInfo user(QUuid::createUuid(), QStringLiteral("id'1"), QStringLiteral("tel"), QStringLiteral("pw"),
                          QStringLiteral("地址"), QStringLiteral("name"));
    const ZuUserInfo userBack(user.toIce());
    QCOMPARE(userBack.getKeyGuid(), user.getKeyGuid());
    QCOMPARE(userBack.getIdCard(), user.getIdCard());
    QCOMPARE(userBack.getTel(), user.getTel());
    QCOMPARE(userBack.getPassword(), user.getPassword());
    QCOMPARE(userBack.getAddress(), user.getAddress());
    QCOMPARE(userBack.getName(), user.getName());

    const ZuDeviceSetting setting(QUuid::createUuid(), QStringLiteral("STEP_LEN"), QStringLiteral("3"),
                                  QUuid::createUuid(), SettingInteger);
    const ZuDeviceSetting settingBack(setting.toIce());
    QCOMPARE(settingBack.getKeyGuid(), setting.getKeyGuid());
    QCOMPARE(settingBack.getName(), setting.getName());
    QCOMPARE(settingBack.getValue(), setting.getValue());
    QCOMPARE(settingBack.getDeviceKeyGuid(), setting.getDeviceKeyGuid());
    QCOMPARE(settingBack.getDataType(), SettingInteger);
    // The caller owns the clone. It keeps the key of its source, so both stand for the same stored
    // setting.
    const std::unique_ptr<ZuDeviceSetting> cloned(setting.clone());
    QCOMPARE(cloned->getKeyGuid(), setting.getKeyGuid());
}

void TestTilloraRecords::nullOnTheWire()
{
    DevicePtr device = Roller().toIce();
    // Behind five good settings, so the conversion must reach the null entry and throw there
    // instead of skipping it.
    device->settings.push_back(nullptr);
    // The braces matter: as a statement, ZuDevice(device) would declare a variable named device
    // and convert nothing, so nothing would be thrown.
    QVERIFY_EXCEPTION_THROWN(ZuDevice{device}, IceUtil::NullHandleException);
    QVERIFY_EXCEPTION_THROWN(ZuDevice{DevicePtr()}, IceUtil::NullHandleException);
    const CentralControlPtr control = new CentralControl("", "", "", "", {nullptr});
    QVERIFY_EXCEPTION_THROWN(ZuCentralControl{control}, IceUtil::NullHandleException);
    QVERIFY_EXCEPTION_THROWN(ZuUserInfo{UserInfoPtr()}, IceUtil::NullHandleException);
}

void TestTilloraRecords::fieldNameOf()
{
    const ZuDevice device;
    // The field is named by the address of its member, so the getters have to return references to
    // the members; a getter returning by value would leave no address to pass.
    QCOMPARE(ZuDBSqlserver::fieldNameOf(device, &device.getCentralControlId()), QStringLiteral("CentralControlId"));
    QCOMPARE(ZuDBSqlserver::fieldNameOf(device, &device.getDeviceKind()), QStringLiteral("DeviceKind"));
    // The user id of a device is no field.
    QCOMPARE(ZuDBSqlserver::fieldNameOf(device, &device.getUserID()), QString());
    const ZuDeviceData sample;
    QCOMPARE(ZuDBSqlserver::fieldNameOf(sample, &sample.getDatetime()), QStringLiteral("Datetime"));
    QCOMPARE(ZuDBSqlserver::fieldNameOf(sample, &sample.getData()), QStringLiteral("Data"));
}

// Runs with a core application only, without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTilloraRecords)
#include "tst_tillora_records.moc"
