/*
 * Checks how work sites and their parts are written to XML files and read back. Most tests follow
 * one path: build objects with FillWorkSite, store them under a temporary folder, look for pieces
 * of the raw text, load into fresh objects and compare what the getters return. Others feed in
 * hand-written or broken XML, or kill a separate process while it is storing. The test functions
 * share a temporary folder and the channel registration done in initTestCase, which has to come
 * before a document with channels is loaded.
 */
#include "ZuBytePackage.h"
#include "ZuConfigSamples.h"
#include "ZuReadTask.h"
#include "ZuTProperty.h"
#include "ZuTestSupport.h"
#include "ZuWriteTask.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// An unreadable file gives the text "<missing>" instead of an empty array, so a failed comparison
// shows that the file was not there rather than that it was empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the file's old content. A short write counts as failure, and the local QFile closes on
// return, so the bytes are flushed before the caller loads the file.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The result is null when the IO is of another class, so a QVERIFY on it tests the loaded type. It
// shares ownership with the pointer passed in.
template <typename T>
QSharedPointer<T> as(const QSharedPointer<ZuIIO> &io)
{
    return io.dynamicCast<T>();
}

} // namespace

class TestConfigurationDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workSiteRoundTrip();
    void elementDocuments();
    void oldDocumentsLoadAsToday();
    void readingRules();
    void failuresAnswerFalse();
    void killedStoreLeavesOldOrNew();

private:
    // Deleted with its content when the test object is destroyed. All tests but
    // killedStoreLeavesOldOrNew write here, so their file names must not clash.
    QTemporaryDir m_dir;
};

void TestConfigurationDocuments::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Channels of this build come from the channel layer; the tests put the memory channel in.
    ZuChannelFactory().Register(Com232Channel, [] { return static_cast<ZuIChannel *>(new ZuMemoryChannel); });
}

// Stores, loads and stores again. Equal bytes show that nothing written is lost on the way, and
// the getters then show that the values arrived in the right places.
void TestConfigurationDocuments::workSiteRoundTrip()
{
    const QString first = m_dir.filePath(QStringLiteral("site1.xml"));
    const QString second = m_dir.filePath(QStringLiteral("site2.xml"));
    {
        // The source site lives only in this block. It is gone before the load, so the loaded site
        // cannot lean on its objects.
        ZuWorkSite site;
        FillWorkSite(site, 3, 10, QStringLiteral("t"));
        site.AddChannel(QSharedPointer<ZuIChannel>(new ZuMemoryChannel(QStringLiteral("D0"))));
        site.AddChannel(QSharedPointer<ZuIChannel>(new ZuMemoryChannel(QStringLiteral("D1"))));
        QVERIFY(site.StoreToFile(first));
    }
    const QByteArray text = readAll(first);
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WorkSite "));
    for (const char *part : {"Name=\"p7\"", "PropertyKind=\"7\"", "NeedRequest=\"1\"", "AcceptResult=\"1\"",
                             "AcceptScript=\"if (Package.GetSize() &lt; 2)", "<PropertysChild Id=\".D0.p0\"/>",
                             "Device=\"0\"", "<SlotsChild ", "IsOnSeted=\"1\"", "<ChannelsChild "}) {
        // The list includes "&lt;" to prove that scripts are escaped. Passing the part as the
        // message names the missing piece on failure.
        QVERIFY2(text.contains(part), part);
    }

    ZuWorkSite loaded;
    QVERIFY(loaded.LoadFromFile(first));
    QVERIFY(loaded.StoreToFile(second));
    QCOMPARE(readAll(second), text);

    QCOMPARE(loaded.GetTitle(), QStringLiteral("t"));
    QCOMPARE(loaded.GetCycle(), 250L);
    QCOMPARE(loaded.GetChannels().size(), 2);
    QCOMPARE(loaded.GetChannels().at(1)->GetIdentify().ToString(), QStringLiteral(".D1"));
    const QList<QSharedPointer<ZuIDevice>> devices = loaded.GetDevices();
    QCOMPARE(devices.size(), 3);
    const auto device = devices.at(1).dynamicCast<ZuADevice>();
    // Parent pointers must lead to the newly loaded objects. The same is checked below for each
    // property's device and for the slot's IO.
    QCOMPARE(device->GetWorkSite(), static_cast<ZuIWorkSite *>(&loaded));
    QCOMPARE(device->GetTimeout(), 101L);
    const auto properties = device->GetProperties();
    QCOMPARE(properties.size(), 10);
    for (int p = 0; p < properties.size(); ++p) {
        // Kinds repeat after eight: p7 has kind 7, p8 has kind 0 again and p9 has kind 1.
        QCOMPARE(int(properties.at(p)->GetPropertyKind()), p % 8);
        QCOMPARE(properties.at(p)->GetIdentify().ToString(), QStringLiteral(".D1.p%1").arg(p));
        QCOMPARE(properties.at(p)->GetDevice(), static_cast<ZuIDevice *>(device.data()));
    }
    // This value holds quotes, an ampersand, angle brackets and a line feed. XML turns a raw line
    // feed inside an attribute into a space, so it survives there only as a character reference.
    QCOMPARE(loaded.FindProperty(ZuIdentify(QStringLiteral(".D1.p2")))->GetValueString(),
             QStringLiteral("text \"t\" & <b>\n"));
    QCOMPARE(loaded.FindProperty(ZuIdentify(QStringLiteral(".D1.p5")))->GetValueString(), QStringLiteral("3.25"));

    const auto read = as<ZuClockReadPropertyIO>(loaded.FindIO(ZuIdentify(QStringLiteral(".D1.read"))));
    QVERIFY(read);
    QVERIFY(read->IsNeedRequest());
    QCOMPARE(read->GetPropertys(), QList<ZuIdentify>({ZuIdentify(".D1.p0"), ZuIdentify(".D1.p1")}));
    QCOMPARE(read->GetToPackageScript(), QStringLiteral("Package.Push(1);"));
    QVERIFY(read->GetAcceptScript().startsWith(QStringLiteral("if (Package.GetSize() < 2)")));
    const auto modify = as<ZuModifyPropertyIO>(loaded.FindIO(ZuIdentify(QStringLiteral(".D1.write"))));
    QVERIFY(modify);
    QVERIFY(!modify->IsAcceptResult());
    // The write IO of .D1 refuses results and that of .D0 accepts them, so both states of the flag
    // are seen to survive.
    QVERIFY(as<ZuModifyPropertyIO>(loaded.FindIO(ZuIdentify(QStringLiteral(".D0.write"))))->IsAcceptResult());
    const auto slotList = modify->GetSlots();
    QCOMPARE(slotList.size(), 1);
    const auto slot = slotList.first().dynamicCast<ZuIOSlot>();
    QCOMPARE(slot->GetIO(), static_cast<ZuIIO *>(modify.data()));
    QCOMPARE(slot->GetParams().size(), 2);
    QVERIFY(slot->GetParams().at(1).isOnChanged);
    // The bracketed name becomes an _out_ parameter and the others _in_. The property of the other
    // device, .D0.p1, keeps its full identifier.
    QCOMPARE(slot->CreateFunction(), QStringLiteral("void .D1_Slot(_out_ [p1], _in_ p0, _in_ .D0.p1)"));

    // A loaded configuration runs: the clock-read IO's reply sets its property.
    QVERIFY(read->AcceptResultPackage(ZuBytePackage(QByteArray("\x01\x2a", 2)), false));
    // The reply has two bytes, so the accept script's "GetSize() < 2" branch is not taken. The
    // second byte, 0x2a, is 42.
    QCOMPARE(loaded.FindProperty(ZuIdentify(QStringLiteral(".D1.p0")))->GetValueString(), QStringLiteral("42"));
}

// Stores each kind of element as a document of its own and loads it into a separate object. All
// share one path, so each store must fully replace the document before it.
void TestConfigurationDocuments::elementDocuments()
{
    const QString path = m_dir.filePath(QStringLiteral("element.xml"));
    ZuWorkSite site;
    FillWorkSite(site, 1, 8, QStringLiteral("e"));
    const auto device = site.GetDevices().first().dynamicCast<ZuDevice>();

    // Device.
    QVERIFY(device->storeToFile(path));
    // The blank after the name matters: "<DevicesChild" would not match. The leading line feed
    // shows that the element starts its own line.
    QVERIFY(readAll(path).contains("\n<Device "));
    ZuDevice loadedDevice;
    QVERIFY(loadedDevice.loadFromFile(path));
    QCOMPARE(loadedDevice.GetProperties().size(), 8);
    QCOMPARE(loadedDevice.GetIOs().size(), 2);
    QCOMPARE(loadedDevice.GetIdentify().ToString(), QStringLiteral(".D0"));

    // Property.
    const QSharedPointer<ZuIProperty> text = device->GetProperties().at(2);
    QVERIFY(text.dynamicCast<ZuAProperty>()->storeToFile(path));
    QVERIFY(readAll(path).contains("<Property "));
    // The property at index 2 holds text, so it is loaded into the matching QString property.
    ZuTProperty<QString> loadedText;
    QVERIFY(loadedText.loadFromFile(path));
    QCOMPARE(loadedText.GetValueString(), text->GetValueString());
    QCOMPARE(loadedText.GetName(), QStringLiteral("p2"));

    // IO with two slots: one "Slots" element, two items with their kind.
    const auto modify = device->GetIOs().at(1).dynamicCast<ZuModifyPropertyIO>();
    // Adds a default slot behind the one from FillWorkSite, which stays first and is stored by
    // itself further down.
    modify->AddSlot(QSharedPointer<ZuISlot>(new ZuIOSlot));
    QVERIFY(modify->storeToFile(path));
    const QByteArray io = readAll(path);
    QVERIFY(io.contains("<IO "));
    QCOMPARE(io.count("<Slots>"), 1);
    QCOMPARE(io.count("<SlotsChild "), 2);
    QCOMPARE(io.count("SlotKind=\"0\""), 2);
    ZuModifyPropertyIO loadedIO;
    QVERIFY(loadedIO.loadFromFile(path));
    QCOMPARE(loadedIO.GetSlots().size(), 2);
    QCOMPARE(loadedIO.GetPropertys(), modify->GetPropertys());

    // Slot.
    const auto slot = modify->GetSlots().first().dynamicCast<ZuIOSlot>();
    QVERIFY(slot->storeToFile(path));
    QVERIFY(readAll(path).contains("<Slote "));
    ZuIOSlot loadedSlot;
    QVERIFY(loadedSlot.loadFromFile(path));
    QCOMPARE(loadedSlot.GetScript(), QStringLiteral("[p0]"));
    QCOMPARE(loadedSlot.GetParams().size(), 2);
    // The parameter holds the full identifier, although the script just above names the property
    // as [p0].
    QCOMPARE(loadedSlot.GetParams().first().property, QStringLiteral(".D0.p0"));

    // Tasks keep their identifier and level; a write task's package and follow-up are not stored.
    ZuWriteTask write(ZuIdentify(QStringLiteral(".D0.write")), ZuITask::NormalPriority,
                      QSharedPointer<ZuIPackage>(new ZuBytePackage("x")),
                      QSharedPointer<ZuITask>(new ZuReadTask));
    QVERIFY(write.storeToFile(path));
    QVERIFY(readAll(path).contains("<Task "));
    ZuWriteTask loadedWrite;
    QVERIFY(loadedWrite.LoadFromFile(path));
    QCOMPARE(loadedWrite.GetIOId().ToString(), QStringLiteral(".D0.write"));
    QCOMPARE(loadedWrite.GetPriorityLevel(), ZuITask::NormalPriority);
    QVERIFY(!loadedWrite.GetPackage());
    QVERIFY(!loadedWrite.GetFollowUp());

    // Package: kind and IO only; loading leaves the bytes.
    ZuBytePackage package(QByteArray("abc"));
    package.SetIOId(ZuIdentify(QStringLiteral(".D0.read")));
    QVERIFY(package.storeToFile(path));
    const QByteArray packageText = readAll(path);
    QVERIFY(packageText.contains("<Package "));
    QVERIFY(packageText.contains("IOID=\".D0.read\""));
    QVERIFY(packageText.contains("PackageKind=\"0\""));
    QVERIFY(!packageText.contains("abc"));
    // Starts with bytes that differ from the stored package's, so bytes left alone can be told
    // from bytes cleared or loaded.
    ZuBytePackage loadedPackage(QByteArray("zz"));
    QVERIFY(loadedPackage.loadFromFile(path));
    QCOMPARE(loadedPackage.GetIOId().ToString(), QStringLiteral(".D0.read"));
    QCOMPARE(loadedPackage.ToByteArray(), QByteArray("zz"));
}

void TestConfigurationDocuments::oldDocumentsLoadAsToday()
{
    const QString path = m_dir.filePath(QStringLiteral("old.xml"));
    // Several attributes are left out on purpose, such as the second property's PropertyKind and
    // the IO's NeedRequest. Flags appear both as "true" and as "0", and Device carries a large
    // number.
    QVERIFY(writeText(path, R"(<?xml version='1.0' encoding='UTF-8'?>
<WorkSite Title="old" Cycle="500">
    <Devices>
        <DevicesChild ChannelId=".COM1" TimeOUT="300">
            <Properties>
                <PropertiesChild PropertyKind="1" Value="5"/>
                <PropertiesChild Value="7"/>
                <PropertiesChild PropertyKind="3"/>
            </Properties>
            <IOs>
                <IOsChild IOKind="0" Identify="r" ToPackageScript="x" Device="140737488355328">
                    <Slots>
                        <SlotsChild SlotKind="0" Script="s">
                            <Params>
                                <ParamsChild Property=".COM1." IsOnSeted="true" IsOnChanged="0"/>
                            </Params>
                        </SlotsChild>
                    </Slots>
                </IOsChild>
            </IOs>
        </DevicesChild>
    </Devices>
    <Channels/>
</WorkSite>
)"));
    ZuWorkSite site;
    QVERIFY(site.LoadFromFile(path));
    QCOMPARE(site.GetTitle(), QStringLiteral("old"));
    const auto device = site.GetDevices().first().dynamicCast<ZuADevice>();
    const auto properties = device->GetProperties();
    QCOMPARE(properties.size(), 3);
    // With an empty name the identifier is the device's plus a dot, hence the trailing dot that
    // the slot parameter in the document uses too.
    QCOMPARE(properties.at(0)->GetIdentify().ToString(), QStringLiteral(".COM1.")); // no names in old files
    // A property without PropertyKind is loaded as a LongProperty, and its value 7 is still read.
    QCOMPARE(properties.at(1)->GetPropertyKind(), LongProperty);
    QCOMPARE(properties.at(1)->GetValueString(), QStringLiteral("7"));
    QCOMPARE(properties.at(2)->GetValueString(), QString()); // a null date-time
    const auto io = device->GetIOs().first().dynamicCast<ZuClockReadPropertyIO>();
    QVERIFY(io);
    QVERIFY(!io->IsNeedRequest());
    QVERIFY(io->GetPropertys().isEmpty());
    QCOMPARE(io->GetAcceptScript(), QString());
    QCOMPARE(io->GetSlots().first().dynamicCast<ZuIOSlot>()->GetIO(), static_cast<ZuIIO *>(io.data()));
    // Matches the stored parameter: same property, with "true" and "0" read as true and false.
    QVERIFY(io->GetSlots().first()->Check(SlotParam(QStringLiteral(".COM1."), true, false)));

    const QString again = m_dir.filePath(QStringLiteral("old-again.xml"));
    QVERIFY(site.StoreToFile(again));
    // The number read from the old document is not carried over; the new one has 0.
    QVERIFY(readAll(again).contains("Device=\"0\""));
}

void TestConfigurationDocuments::readingRules()
{
    const QString devicePath = m_dir.filePath(QStringLiteral("device.xml"));
    const QString sitePath = m_dir.filePath(QStringLiteral("twice.xml"));
    ZuWorkSite source;
    FillWorkSite(source, 2, 3, QStringLiteral("twice"));
    QVERIFY(source.GetDevices().first().dynamicCast<ZuADevice>()->storeToFile(devicePath));
    QVERIFY(source.StoreToFile(sitePath));

    // The root's name is not looked at: a device document fills nothing of a work site.
    ZuWorkSite site;
    site.SetTitle(QStringLiteral("kept?"));
    QVERIFY(site.LoadFromFile(devicePath));
    // Attributes missing from the document overwrite the fields: the title set before becomes
    // empty and the cycle 0.
    QCOMPARE(site.GetTitle(), QString());
    QCOMPARE(site.GetCycle(), 0L);
    QVERIFY(site.GetDevices().isEmpty());

    // Reading twice appends.
    QVERIFY(site.LoadFromFile(sitePath));
    QVERIFY(site.LoadFromFile(sitePath));
    // The file holds two devices and loading does not clear the list first, so two loads give
    // four.
    QCOMPARE(site.GetDevices().size(), 4);
}

void TestConfigurationDocuments::failuresAnswerFalse()
{
    ZuWorkSite site;
    FillWorkSite(site, 1, 2, QStringLiteral("f"));
    const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/folder/site.xml"));
    // Storing does not create missing folders; it answers false and leaves nothing behind.
    QVERIFY(!site.StoreToFile(missingFolder));
    QVERIFY(!QFileInfo::exists(missingFolder));
    QVERIFY(!site.LoadFromFile(missingFolder));

    const QString broken = m_dir.filePath(QStringLiteral("broken.xml"));
    QVERIFY(writeText(broken, "<WorkSite Title=\"x\"><Devices>"));
    ZuWorkSite other;
    other.SetTitle(QStringLiteral("unchanged"));
    QVERIFY(!other.LoadFromFile(broken));
    // The title comes before the point where the XML breaks off, so this proves that no field is
    // set until the whole text has parsed.
    QCOMPARE(other.GetTitle(), QStringLiteral("unchanged"));

    // A failed store keeps the file that was there.
    const QString kept = m_dir.filePath(QStringLiteral("kept.xml"));
    QVERIFY(site.StoreToFile(kept));
    const QByteArray before = readAll(kept);
    // Without write permission on the folder, no file can be created or renamed in it.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The result is kept in a variable instead of being tested at once: a failing QVERIFY would
    // return and leave the folder read-only.
    const bool stored = other.StoreToFile(kept);
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!stored) // root may write anyway
        QCOMPARE(readAll(kept), before);
}

// Kills a helper process in the middle of its work, twenty times over, and expects the document to
// be one of two complete texts, never a truncated or mixed one. The document stays in place
// between rounds.
void TestConfigurationDocuments::killedStoreLeavesOldOrNew()
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("site.xml"));
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    QByteArray firstText;
    QByteArray secondText;

    for (int round = 0; round < 20; ++round) {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The reference texts are read in the first round only, while each round starts a new
        // process. A fixed seed keeps QHash order the same in all of them; a random one could
        // reorder the output and break the comparison.
        environment.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(ZUCONF_STORE_HELPER), {document, first, second});
        QVERIFY(helper.waitForStarted());
        // Wait until it stores, then kill it at some point of a later store.
        QVERIFY(helper.waitForReadyRead(30000));
        // Waits 1 to 80 ms, so the kill lands at a different point from round to round.
        QTest::qSleep(1 + int(QRandomGenerator::global()->bounded(80)));
        helper.kill(); // SIGKILL
        // The process must be gone before the document is read, or it could still be changing it.
        QVERIFY(helper.waitForFinished(30000));

        if (firstText.isEmpty()) {
            firstText = readAll(first);
            secondText = readAll(second);
            // A large document makes a store last longer, which gives the kill a better chance to
            // hit one. The two texts must differ, or old and new could not be told apart.
            QVERIFY(firstText.size() > 50000);
            QVERIFY(firstText != secondText);
        }
        const QByteArray now = readAll(document);
        QVERIFY2(now == firstText || now == secondText, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included here, after the
// class definition.
QTEST_MAIN(TestConfigurationDocuments)
#include "tst_configuration_documents.moc"
