#include "ZuBOOption.h"
#include "ZuBOptionFixtures.h"
#include "ZuBSecretBox.h"
#include "ZuBTestFolder.h"
#include "ZuTestLogCapture.h"
#include "ZuTestModesHold.h"
#include "ZuTestSupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The permission bits of a file as the system keeps them.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Secret variables in the user's options file: never in clear in the file or the log, read back
// with the user's key, and a damaged value or a missing key read as empty and saved back as they
// were read.
class TestZuBSecrets : public QObject
{
    Q_OBJECT

private slots:
    void savedProtectedAndReadBack();
    void filesAreTheUsersOnly();
    void clearValueOfAnOlderFileReads();
    void clearValueOfAnOlderFileKeptWithAnUnusableKey();
    void unreadableValues_data();
    void unreadableValues();
    void unreadableValueKeptThroughSave_data();
    void unreadableValueKeptThroughSave();
    void noUsableKeyWritesNoSecret();
    void newValueWithAnUnusableKeyKeepsTheStoredOne_data();
    void newValueWithAnUnusableKeyKeepsTheStoredOne();
    void undeclaredVariablesKeptAsTheFileHeld_data();
    void undeclaredVariablesKeptAsTheFileHeld();
    void sealedValueStaysSealedWhenNoLongerMarked_data();
    void sealedValueStaysSealedWhenNoLongerMarked();
    void noKeyCanBeMade_data();
    void noKeyCanBeMade();
    void sealedTextsTheKeyDoesNotOpen_data();
    void sealedTextsTheKeyDoesNotOpen();
    void publishedCopyStaysClear();

private:
    static QString secret() { return QStringLiteral("p@ss'<>&\"\n2 秘密"); }
    // Saves the full options as the user's file; the key that sealed their secret.
    static QByteArray saveFullOptions(const ZuBTestFolder &folder)
    {
        ZuBOOption options;
        zubtest::fillFullOptions(options);
        return options.saveToFile(ZuBOOption::userFilePath()) ? ZuBTestFolder::read(keyFile(folder)) : QByteArray();
    }
    // What "user.config" holds for the variable "password" of the full options.
    static QString storedPassword()
    {
        const QDomElement sheet = zubtest::parseFile(ZuBOOption::userFilePath())
                                      .documentElement()
                                      .firstChildElement(QStringLiteral("VarSheet"));
        for (int i = 0; i < sheet.attribute(QStringLiteral("VarListSize")).toInt(); ++i) {
            if (sheet.attribute(QStringLiteral("VarListKey%1").arg(i)) == QLatin1String("password"))
                return sheet.attribute(QStringLiteral("VarListValue%1").arg(i));
        }
        return QString();
    }
    // The options' items bound to name are marked secret, or no longer (as browser.xml may
    // come to say).
    static void markSecret(ZuBOOption &options, const QString &name, bool secret)
    {
        for (ZuBORegexSheet *sheet : options.sheets()) {
            for (ZuBOSheetItem *item : sheet->items()) {
                if (item->bindVarName() == name)
                    item->setAll(item->title(), name, item->value(), item->editEnable(), secret, item->kind(),
                                 item->transFromGuid(), item->comboText());
            }
        }
    }
    // A second secret, "pin", bound by an isEncryption item of the first sheet.
    static void addPin(ZuBOOption &options)
    {
        options.varSheet().insert(QStringLiteral("pin"), QStringLiteral("1234"));
        options.sheetAt(0)->appendItem(new ZuBOSheetItem(QStringLiteral("PIN"), QStringLiteral("pin"), QString(), true,
                                                         true, ZuBOSheetItem::KindEdit, QUuid(), QString()));
    }
    static QString keyFile(const ZuBTestFolder &folder)
    {
        return folder.configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    }
    QString allLogText() const
    {
        QString text;
        for (const auto &entry : m_log.entries())
            text += entry.message + QLatin1Char('\n');
        return text;
    }
    zutest::ZuTestLogCapture m_log;
};

void TestZuBSecrets::savedProtectedAndReadBack()
{
    ZuBTestFolder folder;
    m_log.clear();
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    QCOMPARE(options.secretVariableNames(), QSet<QString>({QStringLiteral("password")}));

    const auto before = zutest::FolderSnapshot(folder.work());
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));

    // Nothing new in the working folder but the options file itself.
    auto after = zutest::FolderSnapshot(folder.work());
    after.remove(ZuBOOption::userFilePath());
    QCOMPARE(after, before);
    QVERIFY(QFileInfo::exists(keyFile(folder)));

    const QByteArray file = ZuBTestFolder::read(ZuBOOption::userFilePath());
    QVERIFY(!file.contains("p@ss"));
    QVERIFY(!file.contains("秘密"));
    const QDomElement vars = zubtest::parseFile(ZuBOOption::userFilePath())
                                 .documentElement()
                                 .firstChildElement(QStringLiteral("VarSheet"));
    QCOMPARE(vars.attribute(QStringLiteral("VarListKey2")), QStringLiteral("password"));
    QVERIFY(vars.attribute(QStringLiteral("VarListValue2")).startsWith(QStringLiteral("zuenc:v1:")));
    // Other variables stay readable.
    QCOMPARE(vars.attribute(QStringLiteral("VarListValue1")), QStringLiteral("山田 \"太郎\""));

    // Saving again gives a new nonce, not the same text.
    const QString first = vars.attribute(QStringLiteral("VarListValue2"));
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));
    QVERIFY(zubtest::parseFile(ZuBOOption::userFilePath())
                .documentElement()
                .firstChildElement(QStringLiteral("VarSheet"))
                .attribute(QStringLiteral("VarListValue2"))
            != first);

    ZuBOOption loaded;
    QVERIFY(loaded.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(loaded.varSheet().value(QStringLiteral("password")), secret());

    // The merge into the published model takes the clear value over.
    ZuBOOption main;
    zubtest::fillFullOptions(main);
    main.varSheet().insert(QStringLiteral("password"), QString());
    QVERIFY(main.mergeUserFile(ZuBOOption::userFilePath()));
    QCOMPARE(main.varSheet().value(QStringLiteral("password")), secret());

    QVERIFY(!allLogText().contains(QStringLiteral("p@ss")));
}

void TestZuBSecrets::filesAreTheUsersOnly()
{
    ZuBTestFolder folder;
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));
    QCOMPARE(modeOf(ZuBOOption::userFilePath()), 0600);
    QCOMPARE(modeOf(keyFile(folder)), 0600);
    QCOMPARE(modeOf(QFileInfo(keyFile(folder)).absolutePath()), 0700);
    QCOMPARE(QFileInfo(keyFile(folder)).size(), 32);

    // An older file readable by others is made the user's own at the next save.
    QVERIFY(QFile::setPermissions(ZuBOOption::userFilePath(), ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(modeOf(ZuBOOption::userFilePath()), 0644);
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));
    QCOMPARE(modeOf(ZuBOOption::userFilePath()), 0600);

    // The same key serves later saves.
    const QByteArray key = ZuBTestFolder::read(keyFile(folder));
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));
    QCOMPARE(ZuBTestFolder::read(keyFile(folder)), key);
}

void TestZuBSecrets::clearValueOfAnOlderFileReads()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("user.config")));
    ZuBOOption options;
    QVERIFY(options.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(options.varSheet().value(QStringLiteral("password")), QStringLiteral("older clear secret"));
    QVERIFY(!QFileInfo::exists(keyFile(folder)));
}

// A clear value of an older file that cannot be sealed now (the key file is damaged) is not
// emptied by a save: the file keeps what it held, and the save names it as not sealed.
void TestZuBSecrets::clearValueOfAnOlderFileKeptWithAnUnusableKey()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("user.config")));
    QVERIFY(QDir().mkpath(QFileInfo(keyFile(folder)).absolutePath()));
    QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray("not a key")));
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    QVERIFY(options.mergeUserFile(ZuBOOption::userFilePath()));
    QCOMPARE(options.varSheet().value(QStringLiteral("password")), QStringLiteral("older clear secret"));
    QStringList unsealed;
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath(), &unsealed));
    QCOMPARE(unsealed, QStringList{QStringLiteral("password")});
    QCOMPARE(storedPassword(), QStringLiteral("older clear secret"));

    // A value typed anew is not written in clear: the file still holds the older one.
    options.varSheet().insert(QStringLiteral("password"), QStringLiteral("新密码"));
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath(), &unsealed));
    QCOMPARE(storedPassword(), QStringLiteral("older clear secret"));
    QVERIFY(!ZuBTestFolder::read(ZuBOOption::userFilePath()).contains("新密码"));
}

void TestZuBSecrets::unreadableValues_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("changed cipher text") << "flip";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("not base64") << "garbage";
    QTest::newRow("prefix only") << "empty";
    QTest::newRow("moved to another variable") << "move";
    QTest::newRow("key file missing") << "nokey";
    QTest::newRow("key file damaged") << "badkey";
    QTest::newRow("another user's key") << "otherkey";
    QTest::newRow("key file of mode 000") << "file 000";
    QTest::newRow("key folder of mode 000") << "folder 000";
}

void TestZuBSecrets::unreadableValues()
{
    QFETCH(QString, damage);
    ZuBTestFolder folder;
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath()));

    QDomDocument document = zubtest::parseFile(ZuBOOption::userFilePath());
    QDomElement vars = document.documentElement().firstChildElement(QStringLiteral("VarSheet"));
    QString stored = vars.attribute(QStringLiteral("VarListValue2"));
    QString variable = QStringLiteral("password");
    if (damage == QLatin1String("flip")) {
        QByteArray raw = QByteArray::fromBase64(stored.mid(9).toLatin1());
        raw[14] = char(raw[14] ^ 0x01);
        stored = QStringLiteral("zuenc:v1:") + QString::fromLatin1(raw.toBase64());
    } else if (damage == QLatin1String("cut")) {
        stored.chop(8);
    } else if (damage == QLatin1String("garbage")) {
        stored = QStringLiteral("zuenc:v1:***not base64***");
    } else if (damage == QLatin1String("empty")) {
        stored = QStringLiteral("zuenc:v1:");
    } else if (damage == QLatin1String("move")) {
        vars.setAttribute(QStringLiteral("VarListValue1"), stored);
        variable = QStringLiteral("name");
    } else if (damage == QLatin1String("nokey")) {
        QVERIFY(QFile::remove(keyFile(folder)));
    } else if (damage == QLatin1String("badkey")) {
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray(31, 'k')));
    } else if (damage == QLatin1String("otherkey")) {
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray(32, 'k')));
    } else if (damage == QLatin1String("file 000")) {
        QVERIFY(QFile::setPermissions(keyFile(folder), {}));
    } else if (damage == QLatin1String("folder 000")) {
        QVERIFY(QFile::setPermissions(QFileInfo(keyFile(folder)).absolutePath(), {}));
    }
    if (damage != QLatin1String("move"))
        vars.setAttribute(QStringLiteral("VarListValue2"), stored);
    QVERIFY(ZuBTestFolder::write(ZuBOOption::userFilePath(), document.toByteArray(4)));

    m_log.clear();
    ZuBOOption loaded;
    {
        // As an ordinary user meets them: the modes hold also for root.
        zutest::ZuTestModesHold modes;
        QVERIFY(modes.isHeld());
        QVERIFY(loaded.loadFromFile(ZuBOOption::userFilePath()));
    }
    QFile::setPermissions(QFileInfo(keyFile(folder)).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(loaded.varSheet().value(variable), QString());
    QCOMPARE(loaded.varSheet().count(), 3);
    const QList<QString> errors = m_log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(variable));
    // A key that cannot be read says why.
    if (damage.endsWith(QLatin1String("000")))
        QVERIFY2(errors.first().contains(qt_error_string(EACCES)), qPrintable(errors.first()));
    QVERIFY(!allLogText().contains(QStringLiteral("p@ss")));
    QVERIFY(!allLogText().contains(QStringLiteral("zuenc")));
}

void TestZuBSecrets::unreadableValueKeptThroughSave_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("typed"); // what the user types meanwhile; empty: nothing
    QTest::addColumn<bool>("keyRestored");
    QTest::addColumn<QString>("readAtLast");
    QTest::newRow("key file missing") << "nokey" << "" << true << secret();
    QTest::newRow("another user's key") << "otherkey" << "" << true << secret();
    QTest::newRow("key file damaged") << "badkey" << "" << true << secret();
    QTest::newRow("changed cipher text") << "flip" << "" << false << "";
    QTest::newRow("typed anew while the key is missing") << "nokey" << "新密码" << true << secret();
    QTest::newRow("typed anew with another user's key") << "otherkey" << "新密码" << true << secret();
}

// A value that cannot be read now (the key is missing or another one, the text damaged) is
// written back as it was read, also when a new value is typed for it, so it reads again once its
// key is back; the start's road: the user file merged into the published options, then saved. No
// key is made in place of a missing one while the file holds what the old one sealed.
void TestZuBSecrets::unreadableValueKeptThroughSave()
{
    QFETCH(QString, damage);
    QFETCH(QString, typed);
    QFETCH(bool, keyRestored);
    QFETCH(QString, readAtLast);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QString password = QStringLiteral("password");
    const QByteArray key = saveFullOptions(folder);
    QCOMPARE(key.size(), 32);
    QString sealed = storedPassword();

    if (damage == QLatin1String("nokey")) {
        QVERIFY(QFile::remove(keyFile(folder)));
    } else if (damage == QLatin1String("otherkey")) {
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray(32, 'k')));
    } else if (damage == QLatin1String("badkey")) {
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray("not a key")));
    } else if (damage == QLatin1String("flip")) {
        QByteArray raw = QByteArray::fromBase64(sealed.mid(9).toLatin1());
        raw[14] = char(raw[14] ^ 0x01);
        sealed = QStringLiteral("zuenc:v1:") + QString::fromLatin1(raw.toBase64());
        QDomDocument document = zubtest::parseFile(path);
        document.documentElement()
            .firstChildElement(QStringLiteral("VarSheet"))
            .setAttribute(QStringLiteral("VarListValue2"), sealed);
        QVERIFY(ZuBTestFolder::write(path, document.toByteArray(4)));
    }

    {
        m_log.clear();
        ZuBOOption main;
        zubtest::fillFullOptions(main);
        main.varSheet().insert(password, QString());
        QVERIFY(main.mergeUserFile(path));
        QCOMPARE(main.varSheet().value(password), QString());
        QCOMPARE(m_log.messages(zulog::KindError).size(), 1);
        // The form panel's commit stores every row, also one left as it was shown (empty).
        main.varSheet().insert(password, typed);
        QVERIFY(main.saveToFile(path));
        QVERIFY(!allLogText().contains(QStringLiteral("zuenc")));
    }
    QCOMPARE(storedPassword(), sealed);
    QVERIFY(!ZuBTestFolder::read(path).contains(typed.isEmpty() ? "p@ss" : typed.toUtf8().constData()));
    if (damage == QLatin1String("nokey"))
        QVERIFY(!QFileInfo::exists(keyFile(folder)));

    if (keyRestored)
        QVERIFY(ZuBTestFolder::write(keyFile(folder), key));
    ZuBOOption loaded;
    QVERIFY(loaded.loadFromFile(path));
    QCOMPARE(loaded.varSheet().value(password), readAtLast);
    QCOMPARE(loaded.varSheet().value(QStringLiteral("name")), QStringLiteral("山田 \"太郎\""));
}

void TestZuBSecrets::noUsableKeyWritesNoSecret()
{
    ZuBTestFolder folder;
    QVERIFY(QDir().mkpath(QFileInfo(keyFile(folder)).absolutePath()));
    QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray("not a key")));
    m_log.clear();
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    QStringList unsealed;
    QVERIFY(options.saveToFile(ZuBOOption::userFilePath(), &unsealed));
    QCOMPARE(unsealed, QStringList{QStringLiteral("password")});

    // The damaged key is kept (older values might still be rescued by hand), and the secret, which
    // no file held before, is written empty rather than in clear.
    QCOMPARE(ZuBTestFolder::read(keyFile(folder)), QByteArray("not a key"));
    const QByteArray file = ZuBTestFolder::read(ZuBOOption::userFilePath());
    QVERIFY(!file.contains("p@ss"));
    const QDomElement vars = zubtest::parseFile(ZuBOOption::userFilePath())
                                 .documentElement()
                                 .firstChildElement(QStringLiteral("VarSheet"));
    QCOMPARE(vars.attribute(QStringLiteral("VarListValue2")), QString());
    QCOMPARE(m_log.messages(zulog::KindError).size(), 1);
    QVERIFY(m_log.messages(zulog::KindError).first().contains(QStringLiteral("password")));
    QVERIFY(!allLogText().contains(QStringLiteral("p@ss")));
    // The options in memory keep the value.
    QCOMPARE(options.varSheet().value(QStringLiteral("password")), secret());
}

void TestZuBSecrets::newValueWithAnUnusableKeyKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("beforeStart"); // the key goes bad before the file is read, or after
    QTest::newRow("10 random bytes for a key") << "random" << true;
    QTest::newRow("a folder where the key file should be") << "folder" << true;
    QTest::newRow("the key damaged while the browser runs") << "random" << false;
    QTest::newRow("32 other bytes for a key") << "another" << true;
    QTest::newRow("another key while the browser runs") << "another" << false;
    QTest::newRow("the key file gone") << "gone" << true;
    QTest::newRow("the key file gone while the browser runs") << "gone" << false;
    QTest::newRow("the key file of mode 000") << "file 000" << true;
    QTest::newRow("the key folder of mode 000") << "folder 000" << true;
}

// A new value for a secret that cannot be sealed (the key file is not a key, is not the key that
// sealed what the file holds, is gone, or cannot be read) never empties what the file held: the
// sealed text stays byte for byte, nothing is sealed with that key, the save names the variable
// as not saved, the log names the key file and why, and the value stored reads again once the key
// is back.
void TestZuBSecrets::newValueWithAnUnusableKeyKeepsTheStoredOne()
{
    QFETCH(QString, damage);
    QFETCH(bool, beforeStart);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QString password = QStringLiteral("password");
    const QByteArray key = saveFullOptions(folder);
    const QString sealed = storedPassword();
    QVERIFY(sealed.startsWith(QStringLiteral("zuenc:v1:")));
    const QString keyFolder = QFileInfo(keyFile(folder)).absolutePath();
    auto spoil = [&] {
        if (damage == QLatin1String("random") || damage == QLatin1String("another")) {
            QByteArray noise(damage == QLatin1String("random") ? 10 : 32, '\0');
            for (char &byte : noise)
                byte = char(QRandomGenerator::global()->bounded(256));
            return ZuBTestFolder::write(keyFile(folder), noise);
        }
        if (damage == QLatin1String("gone"))
            return QFile::remove(keyFile(folder));
        if (damage == QLatin1String("file 000"))
            return QFile::setPermissions(keyFile(folder), {});
        if (damage == QLatin1String("folder 000"))
            return QFile::setPermissions(keyFolder, {});
        return QFile::remove(keyFile(folder)) && QDir().mkpath(keyFile(folder));
    };
    if (beforeStart)
        QVERIFY(spoil());
    QByteArray spoilt = ZuBTestFolder::read(keyFile(folder));
    // As an ordinary user meets them: the modes hold also for root.
    auto modes = std::make_unique<zutest::ZuTestModesHold>();
    QVERIFY(modes->isHeld());

    ZuBOOption main;
    zubtest::fillFullOptions(main);
    main.varSheet().insert(password, QString());
    QVERIFY(main.mergeUserFile(path));
    QCOMPARE(main.varSheet().value(password), beforeStart ? QString() : secret());
    QCOMPARE(main.varSheet().isUnread(password), beforeStart);
    if (!beforeStart) {
        QVERIFY(spoil());
        spoilt = ZuBTestFolder::read(keyFile(folder));
    }
    m_log.clear();
    main.varSheet().insert(password, QStringLiteral("新密码"));
    main.varSheet().insert(QStringLiteral("name"), QStringLiteral("新的名字"));
    QStringList unsealed;
    QVERIFY(main.saveToFile(path, &unsealed));

    QCOMPARE(storedPassword(), sealed);
    QCOMPARE(unsealed, QStringList{password});
    QVERIFY(!ZuBTestFolder::read(path).contains("新密码"));
    const QList<QString> errors = m_log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(keyFile(folder)) && errors.first().contains(password), qPrintable(errors.first()));
    if (damage.endsWith(QLatin1String("000")))
        QVERIFY2(errors.first().contains(qt_error_string(EACCES)), qPrintable(errors.first()));
    QVERIFY(!allLogText().contains(QStringLiteral("zuenc")));
    QVERIFY(!allLogText().contains(QStringLiteral("新密码")));
    // The rest is saved; the new value stays in memory for this run.
    QCOMPARE(main.varSheet().value(password), QStringLiteral("新密码"));
    if (beforeStart) {
        // Still unread: a panel that still shows it empty (as stored but unreadable) and saves
        // that empty row keeps what is stored.
        main.varSheet().insert(password, QString());
        QVERIFY(main.saveToFile(path, &unsealed));
        QCOMPARE(storedPassword(), sealed);
        QVERIFY(main.varSheet().isUnread(password));
        main.varSheet().insert(password, QStringLiteral("新密码"));
    }
    modes.reset();
    // The key file is as it was: none made in place of a missing one.
    QCOMPARE(QFileInfo::exists(keyFile(folder)), damage != QLatin1String("gone"));
    QCOMPARE(ZuBTestFolder::read(keyFile(folder)), spoilt);

    if (damage == QLatin1String("folder"))
        QVERIFY(QDir(keyFile(folder)).removeRecursively());
    QVERIFY(QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (damage == QLatin1String("file 000"))
        QVERIFY(QFile::setPermissions(keyFile(folder), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(ZuBTestFolder::write(keyFile(folder), key));
    ZuBOOption loaded;
    QVERIFY(loaded.loadFromFile(path));
    QCOMPARE(loaded.varSheet().value(password), secret());
    QCOMPARE(loaded.varSheet().value(QStringLiteral("name")), QStringLiteral("新的名字"));

    // With the key back, the next save seals the new value.
    QVERIFY(main.saveToFile(path, &unsealed));
    QCOMPARE(unsealed, QStringList());
    ZuBOOption again;
    QVERIFY(again.loadFromFile(path));
    QCOMPARE(again.varSheet().value(password), QStringLiteral("新密码"));
}

void TestZuBSecrets::undeclaredVariablesKeptAsTheFileHeld_data()
{
    QTest::addColumn<QStringList>("declared");
    QTest::addColumn<bool>("keyThere");
    QTest::newRow("no published options") << QStringList() << true;
    QTest::newRow("only the name published") << QStringList{"name"} << true;
    QTest::newRow("no published options, no key") << QStringList() << false;
}

// Variables of the user's file that the options do not declare are not taken over (nothing shows
// or uses them), yet every save writes them as the file held them, a sealed one byte for byte,
// also when its key is not at hand; declared again, they read as before.
void TestZuBSecrets::undeclaredVariablesKeptAsTheFileHeld()
{
    QFETCH(QStringList, declared);
    QFETCH(bool, keyThere);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QByteArray key = saveFullOptions(folder);
    const QDomElement before = zubtest::parseFile(path).documentElement().firstChildElement(QStringLiteral("VarSheet"));
    if (!keyThere)
        QVERIFY(QFile::remove(keyFile(folder)));

    {
        ZuBOOption main;
        for (const QString &name : declared)
            main.varSheet().insert(name, QString());
        QVERIFY(main.mergeUserFile(path));
        QCOMPARE(main.varSheet().keys(), declared);
        QStringList unsealed;
        QVERIFY(main.saveToFile(path, &unsealed));
        QCOMPARE(unsealed, QStringList());
        QVERIFY(main.saveToFile(path));
    }
    const QDomElement after = zubtest::parseFile(path).documentElement().firstChildElement(QStringLiteral("VarSheet"));
    QCOMPARE(zubtest::canonicalElement(after), zubtest::canonicalElement(before));
    QCOMPARE(QFileInfo::exists(keyFile(folder)), keyThere);

    if (!keyThere)
        QVERIFY(ZuBTestFolder::write(keyFile(folder), key));
    ZuBOOption again;
    zubtest::fillFullOptions(again);
    QVERIFY(again.mergeUserFile(path));
    QCOMPARE(again.varSheet().value(QStringLiteral("password")), secret());
    QCOMPARE(again.varSheet().value(QStringLiteral("name")), QStringLiteral("山田 \"太郎\""));
    QCOMPARE(again.varSheet().value(QStringLiteral("address")), QStringLiteral("東京都\n1-2 <b>&amp;</b>"));
}

void TestZuBSecrets::sealedValueStaysSealedWhenNoLongerMarked_data()
{
    QTest::addColumn<QString>("key"); // the key at the next start: "same", "gone" or "another"
    QTest::newRow("the key that sealed it") << "same";
    QTest::newRow("no key file") << "gone";
    QTest::newRow("another key") << "another";
}

// A value the user's file holds sealed stays a secret when the published options stop marking
// its item isEncryption: the start's merge and every save keep it sealed (never written in clear),
// and so is a new value typed for it.
void TestZuBSecrets::sealedValueStaysSealedWhenNoLongerMarked()
{
    QFETCH(QString, key);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QString password = QStringLiteral("password");
    QVERIFY(!saveFullOptions(folder).isEmpty());
    const QString sealed = storedPassword();
    if (key == QLatin1String("gone"))
        QVERIFY(QFile::remove(keyFile(folder)));
    else if (key == QLatin1String("another"))
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray(32, 'k')));

    m_log.clear();
    ZuBOOption main;
    zubtest::fillFullOptions(main);
    markSecret(main, password, false);
    main.varSheet().insert(password, QString());
    QVERIFY(main.mergeUserFile(path));
    QVERIFY(main.secretVariableNames().contains(password));
    QVERIFY(main.isSecretVariable(password));
    QCOMPARE(main.varSheet().value(password), key == QLatin1String("same") ? secret() : QString());

    // The save that follows every page load.
    QVERIFY(main.saveToFile(path));
    QVERIFY(storedPassword().startsWith(QStringLiteral("zuenc:v1:")));
    if (key != QLatin1String("same"))
        QCOMPARE(storedPassword(), sealed);
    QVERIFY(!ZuBTestFolder::read(path).contains("p@ss"));

    // A new value is sealed too, or not saved when the key cannot seal.
    main.varSheet().insert(password, QStringLiteral("新密码"));
    QStringList unsealed;
    QVERIFY(main.saveToFile(path, &unsealed));
    QVERIFY(!ZuBTestFolder::read(path).contains("新密码"));
    QVERIFY(storedPassword().startsWith(QStringLiteral("zuenc:v1:")));
    QCOMPARE(unsealed, key == QLatin1String("same") ? QStringList() : QStringList{password});
    QVERIFY(!allLogText().contains(QStringLiteral("p@ss")) && !allLogText().contains(QStringLiteral("新密码")));
    if (key == QLatin1String("same")) {
        ZuBOOption loaded;
        QVERIFY(loaded.loadFromFile(path));
        QCOMPARE(loaded.varSheet().value(password), QStringLiteral("新密码"));
    }

    // A variable never sealed and not marked is no secret.
    QVERIFY(!main.isSecretVariable(QStringLiteral("name")));
}

void TestZuBSecrets::noKeyCanBeMade_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("held");   // user.config holds the password sealed with a key now gone
    QTest::addColumn<int>("kind");    // what stops the key
    QTest::addColumn<QString>("fix"); // the folder, or the file a link names, relative to the configuration folder
    QTest::addColumn<int>("error");
    const int unwritable = ZuBSecretKeyState::Unwritable;
    const int dangling = ZuBSecretKeyState::Dangling;
    QTest::newRow("key folder not writable") << "folder 500" << false << unwritable << "ZuBrowser" << EACCES;
    QTest::newRow("configuration folder not writable") << "config 500" << false << unwritable << "" << EACCES;
    QTest::newRow("a file where the key folder should be") << "file" << false << unwritable << "ZuBrowser" << ENOTDIR;
    QTest::newRow("a link to a missing key file") << "link" << false << dangling << "usb/secret.key" << 0;
    QTest::newRow("key folder not writable, a sealed text held") << "folder 500" << true << unwritable << "ZuBrowser" << EACCES;
    QTest::newRow("a link to a missing key file, a sealed text held") << "link" << true << dangling << "usb/secret.key" << 0;
}

// No key can be made: the save says so, why (the system's reason) and where, and calls it no
// missing key that sealed the file; the log says the same. Giving the old secrets up is refused
// before anything is forgotten, so a sealed text held stays byte for byte. Nothing is written
// through a link, and no temporary file is left.
void TestZuBSecrets::noKeyCanBeMade()
{
    QFETCH(QString, way);
    QFETCH(bool, held);
    QFETCH(int, kind);
    QFETCH(QString, fix);
    QFETCH(int, error);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QString password = QStringLiteral("password");
    const QString keyFolder = QFileInfo(keyFile(folder)).absolutePath();
    const QString config = folder.configFolder();
    const QString fixPath = fix.isEmpty() ? config : config + QLatin1Char('/') + fix;
    QString sealed;
    if (held) {
        QVERIFY(!saveFullOptions(folder).isEmpty());
        sealed = storedPassword();
        QVERIFY(QFile::remove(keyFile(folder)));
    }
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    if (way == QLatin1String("folder 500")) {
        QVERIFY(QDir().mkpath(keyFolder) && QFile::setPermissions(keyFolder, readOnly));
    } else if (way == QLatin1String("config 500")) {
        QVERIFY(QFile::setPermissions(config, readOnly));
    } else if (way == QLatin1String("file")) {
        QVERIFY(ZuBTestFolder::write(keyFolder, "not a folder"));
    } else {
        QVERIFY(QDir().mkpath(keyFolder) && QFile::link(fixPath, keyFile(folder)));
    }

    m_log.clear();
    ZuBOOption main;
    zubtest::fillFullOptions(main);
    bool gaveUp = true;
    ZuBSecretKeyState why;
    {
        // As an ordinary user meets them: the modes hold also for root.
        zutest::ZuTestModesHold modes;
        QVERIFY(modes.isHeld());
        if (held)
            QVERIFY(main.mergeUserFile(path));
        main.varSheet().insert(password, QStringLiteral("新密码"));
        QStringList unsealed;
        ZuBSecretKeyState key;
        QVERIFY(main.saveToFile(path, &unsealed, &key));
        QCOMPARE(unsealed, QStringList{password});
        // With a sealed text held and no key file, no key is made: the key is missing.
        const bool missing = held && kind == ZuBSecretKeyState::Unwritable;
        QCOMPARE(int(key.kind()), missing ? int(ZuBSecretKeyState::Missing) : kind);
        if (!missing) {
            QCOMPARE(key.pathToFix(), fixPath);
            QCOMPARE(key.error(), error);
            QVERIFY2(!key.allowsGivingUp(), qPrintable(key.logText()));
            const QString said = key.userText();
            QVERIFY2(said.contains(fixPath) && !said.contains(QStringLiteral("原来的密钥保存的")), qPrintable(said));
            const QString logged = allLogText();
            QVERIFY2(logged.contains(fixPath) && !logged.contains(QStringLiteral("hold secrets sealed")), qPrintable(logged));
            if (error != 0)
                QVERIFY2(said.contains(qt_error_string(error)) && logged.contains(qt_error_string(error)), qPrintable(said));
        }
        gaveUp = main.giveUpProtectedSecrets(nullptr, &why);
        QVERIFY(main.saveToFile(path, &unsealed));
    }
    QVERIFY(!gaveUp);
    QCOMPARE(int(why.kind()), kind);
    QCOMPARE(why.pathToFix(), fixPath);
    QCOMPARE(storedPassword(), sealed);
    QVERIFY(!ZuBTestFolder::read(path).contains("新密码"));
    QVERIFY(!allLogText().contains(QStringLiteral("新密码")));

    QVERIFY(QFile::setPermissions(config, readOnly | QFile::WriteOwner));
    QVERIFY(!QFileInfo::exists(fixPath + (way == QLatin1String("link") ? "" : "/secret.key")));
    if (QFileInfo(keyFolder).isDir()) {
        QVERIFY(QFile::setPermissions(keyFolder, readOnly | QFile::WriteOwner));
        const QStringList left = QDir(keyFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(left, way == QLatin1String("link") ? QStringList{"secret.key"} : QStringList());
    }
    if (way == QLatin1String("link"))
        QVERIFY(QFileInfo(keyFile(folder)).isSymLink());
}

void TestZuBSecrets::sealedTextsTheKeyDoesNotOpen_data()
{
    QTest::addColumn<bool>("twoSecrets");
    QTest::addColumn<QString>("spoilt"); // "text": one sealed text has a character changed; "key": another key
    QTest::addColumn<int>("kind");
    const int usable = ZuBSecretKeyState::Usable;
    const int unconfirmed = ZuBSecretKeyState::Unconfirmed;
    const int foreign = ZuBSecretKeyState::Foreign;
    QTest::newRow("the one sealed text changed") << false << "text" << unconfirmed;
    QTest::newRow("another key, one sealed text") << false << "key" << unconfirmed;
    QTest::newRow("one of two sealed texts changed") << true << "text" << usable;
    QTest::newRow("another key, two sealed texts") << true << "key" << foreign;
}

// A key that opens none of several sealed texts is another's; a key that opens one of them is the
// file's, so a new value for a field whose text was changed is sealed with it; a key that does not
// open the only sealed text may be another's or the text changed, and the save says so, not that
// the key is another's. Giving up is offered for both, and then the new value is sealed.
void TestZuBSecrets::sealedTextsTheKeyDoesNotOpen()
{
    QFETCH(bool, twoSecrets);
    QFETCH(QString, spoilt);
    QFETCH(int, kind);
    ZuBTestFolder folder;
    const QString path = ZuBOOption::userFilePath();
    const QString password = QStringLiteral("password");
    {
        ZuBOOption options;
        zubtest::fillFullOptions(options);
        if (twoSecrets)
            addPin(options);
        QVERIFY(options.saveToFile(path));
    }
    QString sealed = storedPassword();
    if (spoilt == QLatin1String("key")) {
        QVERIFY(ZuBTestFolder::write(keyFile(folder), QByteArray(32, 'k')));
    } else {
        // One character of the base64 changed: the text is still whole in its form.
        const int at = sealed.size() / 2;
        sealed[at] = sealed.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QVERIFY(ZuBSecretBox::isWellFormed(sealed));
        QDomDocument document = zubtest::parseFile(path);
        document.documentElement()
            .firstChildElement(QStringLiteral("VarSheet"))
            .setAttribute(QStringLiteral("VarListValue2"), sealed);
        QVERIFY(ZuBTestFolder::write(path, document.toByteArray(4)));
    }

    ZuBOOption main;
    zubtest::fillFullOptions(main);
    if (twoSecrets)
        addPin(main);
    QVERIFY(main.mergeUserFile(path));
    QVERIFY(main.varSheet().isUnread(password));
    main.varSheet().insert(password, QStringLiteral("新密码"));
    QStringList unsealed;
    ZuBSecretKeyState key;
    QVERIFY(main.saveToFile(path, &unsealed, &key));
    QCOMPARE(int(key.kind()), kind);
    if (kind != ZuBSecretKeyState::Usable) {
        QCOMPARE(unsealed, QStringList{password});
        QCOMPARE(storedPassword(), sealed);
        QVERIFY(key.allowsGivingUp());
        const bool another = kind == ZuBSecretKeyState::Foreign;
        QVERIFY2(key.userText().contains(QStringLiteral("不是保存它们时用的密钥")) == another, qPrintable(key.userText()));
        QVERIFY2(another || key.userText().contains(QStringLiteral("已被改动")), qPrintable(key.userText()));
        QVERIFY(main.giveUpProtectedSecrets());
        QVERIFY(main.saveToFile(path, &unsealed, &key));
    }
    QCOMPARE(unsealed, QStringList());
    QVERIFY(key.isUsable());
    ZuBOOption loaded;
    QVERIFY(loaded.loadFromFile(path));
    QCOMPARE(loaded.varSheet().value(password), QStringLiteral("新密码"));
    // A pin the key opens stays as it was; one sealed with another key was given up.
    if (twoSecrets)
        QCOMPARE(loaded.varSheet().value(QStringLiteral("pin")), spoilt == QLatin1String("text") ? QStringLiteral("1234") : QString());
}

void TestZuBSecrets::publishedCopyStaysClear()
{
    ZuBTestFolder folder;
    ZuBOOption options;
    zubtest::fillFullOptions(options);
    const QString path = ZuBOOption::editorFilePath();
    QVERIFY(options.savePublishedFile(path));
    QVERIFY(ZuBTestFolder::read(path).contains("p@ss"));
    QVERIFY(!QFileInfo::exists(keyFile(folder)));

    // The box alone: a value bound to its name.
    ZuBSecretBox box(folder.workFile(QStringLiteral("k")));
    QString stored;
    QVERIFY(box.protect(QStringLiteral("a"), QStringLiteral("v"), &stored));
    QString value;
    QVERIFY(box.reveal(QStringLiteral("a"), stored, &value));
    QCOMPARE(value, QStringLiteral("v"));
    QVERIFY(!box.reveal(QStringLiteral("b"), stored, &value));
    QVERIFY(!box.reveal(QStringLiteral("a"), QStringLiteral("v"), &value));
}

QTEST_GUILESS_MAIN(TestZuBSecrets)
#include "tst_zub_secrets.moc"
