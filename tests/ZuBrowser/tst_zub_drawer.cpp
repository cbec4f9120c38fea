#include "ZuBOOption.h"
#include "ZuBShowImage.h"
#include "ZuBTestFolder.h"
#include "ZuBWebView.h"
#include "ZuBWindowKit.h"
#include "ZuBrowser.h"

#include "ZuPopDialog.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSC_QuickWidget.h"
#include "ZuSC_WebBigStepList.h"
#include "ZuSC_WebConfig.h"
#include "ZuSC_WebConfigList.h"
#include "ZuSC_WebDrawerItem.h"
#include "ZuSC_WebDrawerList.h"
#include "ZuSC_WebDrawerSubItem.h"
#include "ZuSC_WebStepImage.h"
#include "ZuSC_WebStepItem.h"
#include "ZuSC_WebStepList.h"
#include "ZuTestChild.h"
#include "ZuTestModesHold.h"
#include "ZuTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <QMessageBox>
#include <QDomDocument>
#include <QAbstractButton>
#include <QtTest>

#include <memory>
#include <cerrno>
#include <unistd.h>

namespace {

// The fixtures' outside addresses moved to a loopback port nobody listens on (nothing a test opens
// leaves the machine).
QByteArray onLoopback(QByteArray xml)
{
    static const QByteArray base = "http://127.0.0.1:" + QByteArray::number(zutest::FreePort());
    for (const char *site : {"shop", "books", "lost"})
        xml.replace("http://" + QByteArray(site) + ".example", base + "/" + site);
    return xml;
}

QString loopbackAddress(const QString &site, const QString &path)
{
    return QString::fromUtf8(onLoopback("http://" + site.toUtf8() + ".example")) + path;
}

// The fixture "browser.xml" with two more user rows: one bound to the secret "password", one
// bound to a variable nobody declares.
QByteArray browserFile()
{
    QByteArray xml = ZuBTestFolder::read(ZuBTestFolder::fixture("browser.xml"));
    xml.replace("            <UserInfoItemListChild ItemTitle=\"地址\" ItemValue=\"\" BindVarName=\"address\"/>\n",
                "            <UserInfoItemListChild ItemTitle=\"地址\" ItemValue=\"\" BindVarName=\"address\"/>\n"
                "            <UserInfoItemListChild ItemTitle=\"密码\" ItemValue=\"\" BindVarName=\"password\"/>\n"
                "            <UserInfoItemListChild ItemTitle=\"未知\" ItemValue=\"默认\" BindVarName=\"nothere\"/>\n");
    return onLoopback(xml);
}

QByteArray configList(const QStringList &names)
{
    QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?>\n<Configs>\n    <ConfigList>\n";
    for (const QString &name : names)
        xml += "        <ConfigListChild TitleName=\"指南 " + name.toHtmlEscaped().toUtf8() + "\" ConfigName=\""
               + name.toHtmlEscaped().toUtf8() + "\"/>\n";
    return xml + "    </ConfigList>\n</Configs>\n";
}

template <class T>
T *leftControl(ZuBrowser &window, const char *name)
{
    return qobject_cast<T *>(window.leftDrawer()->getCoreObejct()->findControlByName(QLatin1String(name)));
}

QStringList rowTitles(ZuSC_AttributeTable *table)
{
    QStringList titles;
    for (ZuSC_AttributeItem *row : table->getAttributeItems())
        titles << row->qml_GetItemTitle();
    return titles;
}

// What "user.config" holds for each variable, name to text.
QMap<QString, QString> storedVariables()
{
    QMap<QString, QString> variables;
    QFile file(ZuBOOption::userFilePath());
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return variables;
    const QDomElement sheet = document.documentElement().firstChildElement(QStringLiteral("VarSheet"));
    for (int i = 0; i < sheet.attribute(QStringLiteral("VarListSize")).toInt(); ++i)
        variables.insert(sheet.attribute(QStringLiteral("VarListKey%1").arg(i)),
                         sheet.attribute(QStringLiteral("VarListValue%1").arg(i)));
    return variables;
}

QString storedPassword()
{
    return storedVariables().value(QStringLiteral("password"));
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Where a link in place of the key file leads: a file on a disk that is not there.
QString missingLinkTarget(const QString &keyFile)
{
    return QFileInfo(keyFile).absolutePath() + QStringLiteral("/../usb/secret.key");
}

// What the user's key file may have come to since it sealed the password: "noise" (ten random
// bytes), "another" (32 other bytes: a key, but not this file's), "gone", "file 000" (the file
// kept but unreadable), "folder 000" (its folder unreadable) or "link" (a link to a missing file in
// its place).
bool spoilKey(const QString &damage, const QString &keyFile)
{
    if (damage == QLatin1String("noise"))
        return ZuBTestFolder::write(keyFile, randomBytes(10));
    if (damage == QLatin1String("another"))
        return ZuBTestFolder::write(keyFile, randomBytes(32));
    if (damage == QLatin1String("gone"))
        return QFile::remove(keyFile);
    if (damage == QLatin1String("file 000"))
        return QFile::setPermissions(keyFile, {});
    if (damage == QLatin1String("folder 000"))
        return QFile::setPermissions(QFileInfo(keyFile).absolutePath(), {});
    if (damage == QLatin1String("link"))
        return QFile::remove(keyFile) && QFile::link(missingLinkTarget(keyFile), keyFile);
    return false;
}

// Puts the key that sealed the password back, the way a user would.
bool restoreKey(const QString &damage, const QString &keyFile, const QByteArray &key)
{
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    if (damage == QLatin1String("folder 000"))
        return QFile::setPermissions(QFileInfo(keyFile).absolutePath(), owner | QFile::ExeOwner);
    if (damage == QLatin1String("file 000"))
        return QFile::setPermissions(keyFile, owner);
    if (damage == QLatin1String("link") && !QFile::remove(keyFile))
        return false;
    return ZuBTestFolder::write(keyFile, key);
}

} // namespace

// The left drawer: the user data table and its save, the favourite sites and their removal, the
// shopping guides and the picture window.
class TestZuBDrawer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userDataTable();
    void saveUserData();
    void failedSaveSaysSo();
    void unusableKeyKeepsTheStoredPassword_data();
    void unusableKeyKeepsTheStoredPassword();
    void givingUpTheOldSecrets_data();
    void givingUpTheOldSecrets();
    void noKeyCanBeMadeSaysWhy_data();
    void noKeyCanBeMadeSaysWhy();
    void changedSealedTextWithTheRightKey_data();
    void changedSealedTextWithTheRightKey();
    void formPanelCommitTellsAnUnsavedSecret_data();
    void formPanelCommitTellsAnUnsavedSecret();
    void savedSecretShowsEverywhere_data();
    void savedSecretShowsEverywhere();
    void startWithoutPublishedOptionsKeepsUserVariables();
    void sealedPasswordStaysSealedWhenNoLongerMarked();
    void sitesOpenAndGo();
    void guides_data();
    void guides();
    void sameGuideTwice();
    void guideLinksAndPictures();

private:
    std::unique_ptr<ZuBrowser> makeWindow();

    std::unique_ptr<ZuBTestFolder> m_folder;
    std::unique_ptr<ZuBWindowKit> m_kit;
};

void TestZuBDrawer::init()
{
    qunsetenv("http_proxy");
    // The old folder goes first: it puts back the working folder it found, which must not undo
    // the new one.
    m_folder.reset();
    m_folder = std::make_unique<ZuBTestFolder>();
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("browser.xml"), browserFile()));
    for (const char *name : {"user.config", "guide.xml"})
        QVERIFY(ZuBTestFolder::write(m_folder->workFile(name), onLoopback(ZuBTestFolder::read(ZuBTestFolder::fixture(name)))));
    m_kit = std::make_unique<ZuBWindowKit>(*m_folder, QMap<QString, QString>{{"Browser/HomeUrl", "about:blank"}});
}

void TestZuBDrawer::cleanup()
{
    m_kit.reset();
    m_folder.reset();
}

std::unique_ptr<ZuBrowser> TestZuBDrawer::makeWindow()
{
    return m_kit->makeWindow();
}

// One row per user row: the variable's value when the variable exists, else the row's own value;
// a row bound to a secret is masked.
void TestZuBDrawer::userDataTable()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    auto *table = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute");
    QVERIFY(table);
    QCOMPARE(table->qml_GetAttributeTitle(), QStringLiteral("基本信息"));
    QCOMPARE(table->qml_GetAttributeValueTitle(), QStringLiteral("    "));
    QCOMPARE(rowTitles(table), (QStringList{"姓名", "地址", "密码", "未知"}));
    const QList<ZuSC_AttributeItem *> rows = table->getAttributeItems();
    QCOMPARE(rows.at(0)->qml_GetItemText(), QStringLiteral("山田 太郎"));
    QCOMPARE(rows.at(2)->qml_GetItemText(), QStringLiteral("older clear secret"));
    QCOMPARE(rows.at(3)->qml_GetItemText(), QStringLiteral("默认"));
    QList<bool> masked;
    for (ZuSC_AttributeItem *row : rows) {
        masked << row->qml_IsEncryption();
        QVERIFY(!row->qml_IsReadOnly());
        QVERIFY(!row->qml_IsCombox());
        QVERIFY(!row->qml_IsNeedBtn());
    }
    QCOMPARE(masked, (QList<bool>{false, false, true, false}));
}

// The table's texts go into the variables it binds (only those that exist); the file keeps the
// secret protected; the success box is shown.
void TestZuBDrawer::saveUserData()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    auto *table = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute");
    const QList<ZuSC_AttributeItem *> rows = table->getAttributeItems();
    rows.at(0)->qml_SetItemText("新的名字");
    rows.at(2)->qml_SetItemText("s3cret-value");
    rows.at(3)->qml_SetItemText("ignored");
    leftControl<QObject>(*window, "saveUserInfo")->metaObject()->invokeMethod(
        leftControl<QObject>(*window, "saveUserInfo"), "qml_Clicked");
    QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存成功"});
    QCOMPARE(window->option().varSheet().value("name"), QStringLiteral("新的名字"));
    QVERIFY(!window->option().varSheet().contains("nothere"));

    const QByteArray file = ZuBTestFolder::read(ZuBOOption::userFilePath());
    QVERIFY(!file.contains("s3cret-value"));
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(saved.varSheet().value("name"), QStringLiteral("新的名字"));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("s3cret-value"));
    QVERIFY(!saved.varSheet().contains("nothere"));
}

// A "user.config" that cannot be written: the failure box, never the success box.
void TestZuBDrawer::failedSaveSaysSo()
{
    if (geteuid() == 0) {
        // Root writes read-only files: the case runs again in a child that gives up root.
        const zutest::ZuTestChildOutcome child = zutest::RunTestFunctionWithoutRoot(QStringLiteral("failedSaveSaysSo"));
        if (!child.ran && child.output.startsWith(QLatin1String("the child could not set itself up")))
            QSKIP("the system does not let this root give up its rights");
        QVERIFY2(child.passed, qPrintable(child.output));
        return;
    }
    std::unique_ptr<ZuBrowser> window = makeWindow();
    QVERIFY(QFile::setPermissions(ZuBOOption::userFilePath(), QFile::ReadOwner));
    const QByteArray before = ZuBTestFolder::read(ZuBOOption::userFilePath());
    window->saveUserInfo();
    QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存失败"});
    QCOMPARE(ZuBTestFolder::read(ZuBOOption::userFilePath()), before);
    QFile::setPermissions(ZuBOOption::userFilePath(), QFile::ReadOwner | QFile::WriteOwner);
}


// A browser whose key cannot seal: the row of a stored password says it is stored but cannot be
// read, and a new one typed there is not saved: 保存信息 saves the other rows, keeps the sealed
// password byte for byte, shows no success, and its box says why the key cannot be used and what
// to fix; only a key that was read offers to give the old secrets up. Once the key is back, the
// old password reads again.
void TestZuBDrawer::unusableKeyKeepsTheStoredPassword_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why");    // what the box says of the key
    QTest::addColumn<bool>("folder");    // the box names the key's folder to fix, not the key file
    QTest::addColumn<bool>("giveUp");    // the box offers to give the old secrets up
    const QString denied = qt_error_string(EACCES);
    QTest::newRow("ten random bytes") << "noise" << "已损坏" << false << true;
    // The file holds one sealed text: a key that does not open it may be another's, or the text
    // may have been changed.
    QTest::newRow("another key of the right size") << "another" << "可能这不是保存它时用的密钥" << false << true;
    QTest::newRow("no key file") << "gone" << "不存在" << false << true;
    QTest::newRow("key file of mode 000") << "file 000" << denied << false << false;
    QTest::newRow("key folder of mode 000") << "folder 000" << denied << true << false;
    QTest::newRow("a link to a missing file") << "link" << "是一个链接" << false << false;
}

void TestZuBDrawer::unusableKeyKeepsTheStoredPassword()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    QFETCH(bool, folder);
    QFETCH(bool, giveUp);
    const QString path = ZuBOOption::userFilePath();
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        auto *table = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute");
        table->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    const QString sealed = storedPassword();
    QVERIFY(sealed.startsWith(QStringLiteral("zuenc:v1:")));
    const QString keyFile = m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    const QByteArray key = ZuBTestFolder::read(keyFile);
    QVERIFY(spoilKey(damage, keyFile));
    const QByteArray spoilt = ZuBTestFolder::read(keyFile);
    m_kit->shown.clear();
    QString said;
    bool offered = false;
    m_kit->answer = [&said, &offered](QDialog &dialog, QObject *) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            said = box->text();
            for (QAbstractButton *button : box->buttons())
                offered = offered || button->text() == QStringLiteral("放弃原来的保密信息");
        }
        return int(QDialog::Accepted);
    };

    {
        // As an ordinary user meets them: the modes hold also for root.
        zutest::ZuTestModesHold modes;
        QVERIFY(modes.isHeld());
        if (damage.endsWith(QLatin1String("000")))
            QVERIFY(!QFile(keyFile).open(QIODevice::ReadOnly));
        std::unique_ptr<ZuBrowser> window = makeWindow();
        auto *table = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute");
        const QList<ZuSC_AttributeItem *> rows = table->getAttributeItems();
        QCOMPARE(rows.at(2)->qml_GetItemText(), QString());
        QVERIFY(!rows.at(2)->qml_GetPlaceholderText().isEmpty());
        QCOMPARE(rows.at(0)->qml_GetPlaceholderText(), QString());
        rows.at(0)->qml_SetItemText("新的名字");
        rows.at(2)->qml_SetItemText("新密码");
        window->saveUserInfo();
        QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存未完成"});
        const QString fix = folder ? QFileInfo(keyFile).absolutePath() : keyFile;
        QVERIFY2(said.contains(fix) && said.contains(why) && said.contains(QStringLiteral("“密码”")), qPrintable(said));
        QCOMPARE(offered, giveUp);
        // Deleting is no advice for a key nobody could read.
        if (!giveUp)
            QVERIFY2(!said.contains(QStringLiteral("删除")), qPrintable(said));
        // Still stored, still unreadable.
        QVERIFY(!rows.at(2)->qml_GetPlaceholderText().isEmpty());
    }
    QCOMPARE(storedPassword(), sealed);
    QVERIFY(!ZuBTestFolder::read(path).contains("新密码"));
    QCOMPARE(storedVariables().value("name"), QStringLiteral("新的名字"));
    // The key file is left as it was: no key is made in place of a missing one, a damaged or
    // another key stays, nothing is written through a link.
    QCOMPARE(QFileInfo::exists(keyFile) || QFileInfo(keyFile).isSymLink(), damage != QLatin1String("gone"));
    QVERIFY(!QFileInfo::exists(missingLinkTarget(keyFile)));
    if (damage == QLatin1String("noise") || damage == QLatin1String("another"))
        QCOMPARE(ZuBTestFolder::read(keyFile), spoilt);

    QVERIFY(restoreKey(damage, keyFile, key));
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(path));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("s3cret-value"));
    QCOMPARE(saved.varSheet().value("name"), QStringLiteral("新的名字"));
}

void TestZuBDrawer::givingUpTheOldSecrets_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("ten random bytes") << "noise";
    QTest::newRow("another key of the right size") << "another";
    QTest::newRow("no key file") << "gone";
}

// The old secrets are given up only on the user's word: "放弃原来的保密信息" in the box. Then the
// new password is sealed and saved (the box says so), with the key at hand when it is a key,
// else with a new one; a damaged key file is kept aside, never deleted.
void TestZuBDrawer::givingUpTheOldSecrets()
{
    QFETCH(QString, damage);
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    const QString sealed = storedPassword();
    const QString keyFile = m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    QVERIFY(spoilKey(damage, keyFile));
    const QByteArray spoilt = ZuBTestFolder::read(keyFile);
    m_kit->shown.clear();
    m_kit->answer = [](QDialog &dialog, QObject *) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QStringLiteral("放弃原来的保密信息"))
                    button->click();
            }
        }
        return int(QDialog::Accepted);
    };

    std::unique_ptr<ZuBrowser> window = makeWindow();
    leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("新密码");
    window->saveUserInfo();
    QCOMPARE(m_kit->shown, (QStringList{"QMessageBox:保存未完成", "QMessageBox:保存成功"}));
    QVERIFY(storedPassword().startsWith(QStringLiteral("zuenc:v1:")) && storedPassword() != sealed);
    QVERIFY(!ZuBTestFolder::read(ZuBOOption::userFilePath()).contains("新密码"));
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("新密码"));
    QCOMPARE(QFileInfo(keyFile).size(), 32);
    if (damage == QLatin1String("another"))
        QCOMPARE(ZuBTestFolder::read(keyFile), spoilt);
    const QStringList aside = QDir(QFileInfo(keyFile).absolutePath()).entryList({"secret.key.*"}, QDir::Files);
    if (damage == QLatin1String("noise")) {
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ZuBTestFolder::read(QFileInfo(keyFile).absolutePath() + QLatin1Char('/') + aside.first()), spoilt);
    } else {
        QCOMPARE(aside, QStringList());
    }
    QVERIFY(!window->option().varSheet().isUnread("password"));
}

void TestZuBDrawer::noKeyCanBeMadeSaysWhy_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("inFolder"); // the box names the key's folder, else the file the link names
    QTest::newRow("key folder not writable") << "folder 500" << qt_error_string(EACCES) << true;
    QTest::newRow("a link to a missing file") << "link" << "是一个链接" << false;
}

// user.config holds no sealed text and no key can be made: "保存信息" says so once, with the
// system's reason and the folder or file to fix; it does not call the key missing from a file it
// sealed, offers no giving up (which could not help), and comes back no more however the user
// answers. The password held in clear by an older file stays as it was.
void TestZuBDrawer::noKeyCanBeMadeSaysWhy()
{
    QFETCH(QString, way);
    QFETCH(QString, why);
    QFETCH(bool, inFolder);
    const QString keyFile = m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    const QString keyFolder = QFileInfo(keyFile).absolutePath();
    QVERIFY(QDir().mkpath(keyFolder));
    if (way == QLatin1String("link"))
        QVERIFY(QFile::link(missingLinkTarget(keyFile), keyFile));
    else
        QVERIFY(QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::ExeOwner));
    QString said;
    int gaveUp = 0;
    m_kit->answer = [&said, &gaveUp](QDialog &dialog, QObject *) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        if (!box)
            return int(QDialog::Rejected);
        said += box->text();
        // Give up whenever offered, a few times at most.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("放弃原来的保密信息") && gaveUp++ < 3)
                button->click();
        }
        return int(QDialog::Accepted);
    };

    {
        // As an ordinary user meets them: the modes hold also for root.
        zutest::ZuTestModesHold modes;
        QVERIFY(modes.isHeld());
        std::unique_ptr<ZuBrowser> window = makeWindow();
        auto *table = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute");
        table->getAttributeItems().at(2)->qml_SetItemText("新密码");
        window->saveUserInfo();
    }
    QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存未完成"});
    QCOMPARE(gaveUp, 0);
    const QString fix = inFolder ? keyFolder : QFileInfo(missingLinkTarget(keyFile)).absoluteFilePath();
    QVERIFY2(said.contains(fix) && said.contains(why) && said.contains(QStringLiteral("“密码”")), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("原来的密钥保存的")), qPrintable(said));
    QCOMPARE(storedPassword(), QStringLiteral("older clear secret"));
    QVERIFY(!ZuBTestFolder::read(ZuBOOption::userFilePath()).contains("新密码"));
    QVERIFY(QFile::setPermissions(keyFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!QFileInfo::exists(missingLinkTarget(keyFile)));
}

void TestZuBDrawer::changedSealedTextWithTheRightKey_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("kept") << false;
    QTest::newRow("given up") << true;
}

// The key that sealed the password is in place, but one character of the sealed text was changed:
// the box does not call the key another's, says that the key or the text may be at fault and
// offers to give the text up; then the new password is sealed with that key.
void TestZuBDrawer::changedSealedTextWithTheRightKey()
{
    QFETCH(bool, giveUp);
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    QString sealed = storedPassword();
    const int at = sealed.size() / 2;
    sealed[at] = sealed.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QByteArray file = ZuBTestFolder::read(ZuBOOption::userFilePath());
    file.replace(storedPassword().toLatin1(), sealed.toLatin1());
    QVERIFY(ZuBTestFolder::write(ZuBOOption::userFilePath(), file));
    QCOMPARE(storedPassword(), sealed);
    m_kit->shown.clear();
    QString said;
    m_kit->answer = [&said, giveUp](QDialog &dialog, QObject *) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            said += box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (giveUp && button->text() == QStringLiteral("放弃原来的保密信息"))
                    button->click();
            }
        }
        return int(QDialog::Accepted);
    };

    std::unique_ptr<ZuBrowser> window = makeWindow();
    ZuSC_AttributeItem *row = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2);
    QVERIFY(!row->qml_GetPlaceholderText().isEmpty());
    row->qml_SetItemText("新密码");
    window->saveUserInfo();
    QVERIFY2(!said.contains(QStringLiteral("不是保存它们时用的密钥")) && said.contains(QStringLiteral("已被改动")),
             qPrintable(said));
    if (!giveUp) {
        QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存未完成"});
        QCOMPARE(storedPassword(), sealed);
        return;
    }
    QCOMPARE(m_kit->shown, (QStringList{"QMessageBox:保存未完成", "QMessageBox:保存成功"}));
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("新密码"));
    QCOMPARE(QDir(QFileInfo(m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key")).absolutePath())
                 .entryList(QDir::Files),
             QStringList{"secret.key"});
}

void TestZuBDrawer::formPanelCommitTellsAnUnsavedSecret_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("another key of the right size") << "another" << false;
    QTest::newRow("no key file") << "gone" << false;
    QTest::newRow("key file of mode 000") << "file 000" << false;
    QTest::newRow("another key, given up") << "another" << true;
}

// A password typed in a tab's form panel and committed while the key cannot seal is not dropped
// without a word: the commit's save says which row was not saved and why (the success of a
// commit's save says nothing), the sealed password stays byte for byte, and the user may give it
// up there too. The saves that follow page loads say nothing.
void TestZuBDrawer::formPanelCommitTellsAnUnsavedSecret()
{
    QFETCH(QString, damage);
    QFETCH(bool, giveUp);
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    const QString sealed = storedPassword();
    const QString keyFile = m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    const QByteArray key = ZuBTestFolder::read(keyFile);
    QVERIFY(spoilKey(damage, keyFile));
    m_kit->shown.clear();
    QString said;
    m_kit->answer = [&said, giveUp](QDialog &dialog, QObject *) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            said += box->text();
            for (QAbstractButton *button : box->buttons()) {
                if (giveUp && button->text() == QStringLiteral("放弃原来的保密信息"))
                    button->click();
            }
        }
        return int(QDialog::Accepted);
    };

    {
        zutest::ZuTestModesHold modes;
        QVERIFY(modes.isHeld());
        std::unique_ptr<ZuBrowser> window = makeWindow();
        ZuBWebView *view = window->views().last();
        view->_matchForm(QStringLiteral("https://shop.example/login"));
        auto *sheet = qobject_cast<ZuSC_AttributeTable *>(
            view->formPanel()->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
        QVERIFY(sheet);
        sheet->getAttributeItems().at(1)->qml_SetItemText("PANELPW");
        view->commitClicked();
        if (giveUp) {
            QCOMPARE(m_kit->shown, (QStringList{"QMessageBox:保存未完成", "QMessageBox:保存成功"}));
        } else {
            QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存未完成"});
            QVERIFY2(said.contains(QStringLiteral("“密码”没有保存")) && said.contains(keyFile)
                         && said.contains(QStringLiteral("“提交表单”")),
                     qPrintable(said));
        }
        QVERIFY(window->_saveUserData());
        QCOMPARE(m_kit->shown.size(), giveUp ? 2 : 1);
    }
    QVERIFY(!ZuBTestFolder::read(ZuBOOption::userFilePath()).contains("PANELPW"));
    if (giveUp) {
        ZuBOOption saved;
        QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
        QCOMPARE(saved.varSheet().value("password"), QStringLiteral("PANELPW"));
        return;
    }
    QCOMPARE(storedPassword(), sealed);
    QVERIFY(restoreKey(damage, keyFile, key));
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("s3cret-value"));
}

void TestZuBDrawer::savedSecretShowsEverywhere_data()
{
    QTest::addColumn<bool>("inDrawer"); // typed in the drawer and saved there, else committed in the form panel
    QTest::newRow("saved in the drawer") << true;
    QTest::newRow("committed in the form panel") << false;
}

// A password stored but unreadable (its key was away at start) shows as such in the drawer and
// in a tab's form panel. Once the key is back and a new password is saved in one of them, the
// other shows it too, no longer as unreadable, and a save from there keeps it.
void TestZuBDrawer::savedSecretShowsEverywhere()
{
    QFETCH(bool, inDrawer);
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    const QString keyFile = m_folder->configFolder() + QStringLiteral("/ZuBrowser/secret.key");
    const QByteArray key = ZuBTestFolder::read(keyFile);
    QVERIFY(QFile::remove(keyFile));
    m_kit->shown.clear();

    std::unique_ptr<ZuBrowser> window = makeWindow();
    ZuBWebView *view = window->views().last();
    view->_matchForm(QStringLiteral("https://shop.example/login"));
    auto *sheet = qobject_cast<ZuSC_AttributeTable *>(
        view->formPanel()->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
    QVERIFY(sheet);
    ZuSC_AttributeItem *sheetRow = sheet->getAttributeItems().at(1);
    ZuSC_AttributeItem *drawerRow = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2);
    QVERIFY(!sheetRow->qml_GetPlaceholderText().isEmpty());
    QVERIFY(!drawerRow->qml_GetPlaceholderText().isEmpty());

    QVERIFY(ZuBTestFolder::write(keyFile, key));
    ZuSC_AttributeItem *typed = inDrawer ? drawerRow : sheetRow;
    ZuSC_AttributeItem *other = inDrawer ? sheetRow : drawerRow;
    typed->qml_SetItemText("新密码");
    if (inDrawer) {
        window->saveUserInfo();
        QCOMPARE(m_kit->shown, QStringList{"QMessageBox:保存成功"});
    } else {
        view->commitClicked();
    }
    QCOMPARE(window->option().varSheet().value("password"), QStringLiteral("新密码"));
    QCOMPARE(other->qml_GetPlaceholderText(), QString());
    QCOMPARE(typed->qml_GetPlaceholderText(), QString());
    QCOMPARE(other->qml_GetItemText(), QStringLiteral("新密码"));

    // A save from the other side keeps what was just saved.
    if (inDrawer)
        view->commitClicked();
    else
        window->saveUserInfo();
    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QCOMPARE(saved.varSheet().value("password"), QStringLiteral("新密码"));
}

// With no "browser.xml" at hand (the configuration server unreachable, no copy left), no variable
// is declared and none of "user.config" is taken over; yet a save keeps each of them as the file
// held it, the sealed password byte for byte, so that they come back with "browser.xml".
void TestZuBDrawer::startWithoutPublishedOptionsKeepsUserVariables()
{
    // Each variable of "user.config" as "name=text".
    auto stored = [] {
        QStringList pairs;
        const QMap<QString, QString> variables = storedVariables();
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value();
        return pairs;
    };
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        const QList<ZuSC_AttributeItem *> rows = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems();
        rows.at(1)->qml_SetItemText("東京都 1-2");
        rows.at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    const QStringList before = stored();
    QVERIFY(storedVariables().value("password").startsWith(QStringLiteral("zuenc:v1:")));

    const QByteArray published = ZuBTestFolder::read(m_folder->workFile("browser.xml"));
    QVERIFY(QFile::remove(m_folder->workFile("browser.xml")));
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        QCOMPARE(window->option().varSheet().count(), 0);
        QVERIFY(window->_saveUserData());
        QCOMPARE(stored(), before);
    }

    QVERIFY(ZuBTestFolder::write(m_folder->workFile("browser.xml"), published));
    std::unique_ptr<ZuBrowser> window = makeWindow();
    const ZuBOVarSheet &variables = window->option().varSheet();
    QCOMPARE(variables.value("name"), QStringLiteral("山田 太郎"));
    QCOMPARE(variables.value("address"), QStringLiteral("東京都 1-2"));
    QCOMPARE(variables.value("password"), QStringLiteral("s3cret-value"));
    // One that "browser.xml" does not declare either is kept, not taken over.
    QVERIFY(!variables.contains("age"));
    QVERIFY(window->_saveUserData());
    QCOMPARE(storedVariables().value("age"), QStringLiteral("42"));
}

// "browser.xml" no longer marks the password's item secret: the stored password, sealed, is shown
// masked in the drawer and in the form panel, and the save that follows a page load writes it
// sealed again, never in clear.
void TestZuBDrawer::sealedPasswordStaysSealedWhenNoLongerMarked()
{
    {
        std::unique_ptr<ZuBrowser> window = makeWindow();
        leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2)->qml_SetItemText("s3cret-value");
        window->saveUserInfo();
    }
    QVERIFY(storedPassword().startsWith(QStringLiteral("zuenc:v1:")));
    QByteArray published = ZuBTestFolder::read(m_folder->workFile("browser.xml"));
    QVERIFY(published.contains("isEncryption=\"1\""));
    published.replace("isEncryption=\"1\"", "isEncryption=\"0\"");
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("browser.xml"), published));
    m_kit->shown.clear();

    std::unique_ptr<ZuBrowser> window = makeWindow();
    ZuSC_AttributeItem *drawerRow = leftControl<ZuSC_AttributeTable>(*window, "userInfoAttribute")->getAttributeItems().at(2);
    QCOMPARE(drawerRow->qml_GetItemText(), QStringLiteral("s3cret-value"));
    QVERIFY(drawerRow->qml_IsEncryption());
    ZuBWebView *view = window->views().last();
    view->_matchForm(QStringLiteral("https://shop.example/login"));
    auto *sheet = qobject_cast<ZuSC_AttributeTable *>(
        view->formPanel()->getCoreObejct()->findControlByName(QStringLiteral("webSheetAttribute")));
    QVERIFY(sheet);
    QVERIFY(sheet->getAttributeItems().at(1)->qml_IsEncryption());
    QVERIFY(!sheet->getAttributeItems().at(0)->qml_IsEncryption());

    QVERIFY(window->_saveUserData());
    QVERIFY(storedPassword().startsWith(QStringLiteral("zuenc:v1:")));
    QVERIFY(!ZuBTestFolder::read(ZuBOOption::userFilePath()).contains("s3cret-value"));
    QCOMPARE(m_kit->shown, QStringList());
}

// The drawer shows the groups with their sites; a site opens a tab; removing a site removes
// only it, removing a group removes it with its sites, in the model, the drawer and the file.
void TestZuBDrawer::sitesOpenAndGo()
{
    std::unique_ptr<ZuBrowser> window = makeWindow();
    auto *drawers = leftControl<ZuSC_WebDrawerList>(*window, "webDrawerControl");
    QCOMPARE(drawers->getDrawerCount(), 3);
    QStringList titles;
    for (int i = 0; i < drawers->getDrawerCount(); ++i)
        titles << drawers->getDrawer(i)->getDrawerTitle();
    QCOMPARE(titles, (QStringList{"日本购物", "书店", "我的收藏"}));
    QVERIFY(!drawers->getDrawer(0)->isUserAdd());
    QVERIFY(drawers->getDrawer(2)->isUserAdd());
    ZuSC_WebDrawerSubItem *shop = drawers->getDrawer(0)->getSubWebItem(0);
    QCOMPARE(shop->getWebTitle(), QStringLiteral("Rakuda"));
    QCOMPARE(shop->getWebDescription(), QStringLiteral("百货"));
    QCOMPARE(shop->getWebUrl(), loopbackAddress("shop", "/a"));

    // A click opens the site's address in a new tab.
    const int tabs = window->views().size();
    drawers->getDrawer(2)->getSubWebItem(0)->qml_Clicked();
    QCOMPARE(window->views().size(), tabs + 1);
    QCOMPARE(window->views().last()->url(), QUrl(loopbackAddress("books", "/")));
    window->tabClosed(window->views().size() - 1);

    const QUuid mine = drawers->getDrawer(2)->getID();
    ZuSC_WebDrawerSubItem *site = drawers->getDrawer(2)->getSubWebItem(0);
    const QUuid siteId = site->getID();
    site->qml_BtnClicked();
    QVERIFY(!window->option().web().containsId(siteId));
    QVERIFY(window->option().web().containsId(mine));
    QCOMPARE(drawers->getDrawer(2)->getSubWebCount(), 0);

    drawers->getDrawer(0)->qml_BtnClicked();
    QVERIFY(!window->option().web().containsId(QUuid("{11111111-1111-1111-1111-111111111111}")));
    QVERIFY(!window->option().web().containsId(QUuid("{11111111-1111-1111-1111-111111111112}")));
    QCOMPARE(drawers->getDrawerCount(), 2);

    ZuBOOption saved;
    QVERIFY(saved.loadFromFile(ZuBOOption::userFilePath()));
    QVERIFY(!saved.web().containsId(siteId));
    QVERIFY(!saved.web().containsId(QUuid("{11111111-1111-1111-1111-111111111112}")));
    QVERIFY(saved.web().containsId(mine));
    QCOMPARE(m_kit->shown, QStringList());
}

void TestZuBDrawer::guides_data()
{
    QTest::addColumn<QStringList>("configs");
    // The guide titles shown at start.
    QTest::addColumn<QStringList>("guides");

    QTest::newRow("the first entry's guide") << QStringList{"guide.xml", "other.xml"}
                                             << QStringList{"如何下单", "退货"};
    QTest::newRow("no configuration list") << QStringList{} << QStringList{};
    QTest::newRow("a missing guide file") << QStringList{"missing.xml"} << QStringList{};
    QTest::newRow("a name leaving the folder") << QStringList{"../guide.xml"} << QStringList{};
    QTest::newRow("a folder in the name") << QStringList{"sub/guide.xml"} << QStringList{};
    QTest::newRow("another extension") << QStringList{"user.config"} << QStringList{};
}

// At start the first entry's guide is loaded (only a plain file name of the working folder).
void TestZuBDrawer::guides()
{
    QFETCH(QStringList, configs);
    QFETCH(QStringList, guides);

    QDir().mkpath(m_folder->workFile("sub"));
    QVERIFY(QFile::copy(ZuBTestFolder::fixture("guide.xml"), m_folder->workFile("sub/guide.xml")));
    QVERIFY(QFile::copy(ZuBTestFolder::fixture("guide.xml"), QDir(m_folder->work()).absoluteFilePath("../guide.xml"))
            || QFile::exists(QDir(m_folder->work()).absoluteFilePath("../guide.xml")));
    if (!configs.isEmpty())
        QVERIFY(ZuBTestFolder::write(m_folder->workFile("configList.xml"), configList(configs)));

    std::unique_ptr<ZuBrowser> window = makeWindow();
    QFile::remove(QDir(m_folder->work()).absoluteFilePath("../guide.xml"));
    auto *chooser = leftControl<ZuSC_WebConfigList>(*window, "configList");
    QCOMPARE(chooser->getConfigCount(), configs.size());
    auto *steps = leftControl<ZuSC_WebBigStepList>(*window, "bigStepList");
    QStringList shown;
    for (int i = 0; i < steps->getStepListCount(); ++i)
        shown << steps->getStepList(i)->getTitle();
    QCOMPARE(shown, guides);
    QCOMPARE(window->bigSteps().guideCount(), guides.size());
}

// Choosing the same guide twice shows it once.
void TestZuBDrawer::sameGuideTwice()
{
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("configList.xml"), configList({"guide.xml", "guide.xml"})));
    std::unique_ptr<ZuBrowser> window = makeWindow();
    auto *steps = leftControl<ZuSC_WebBigStepList>(*window, "bigStepList");
    QSignalSpy changed(steps, &ZuSC_WebBigStepList::bigStepListChanged);
    window->configChange(1);
    window->configChange(1);
    QCOMPARE(steps->getStepListCount(), 2);
    QCOMPARE(steps->getStepList(0)->getStepCount(), 3);
    QCOMPARE(window->bigSteps().guideCount(), 2);
    QCOMPARE(changed.count(), 2);
    window->configChange(7);
    QCOMPARE(steps->getStepListCount(), 2);
}

// A step's link opens a tab; a step's picture opens the picture window beside the drawer, which
// grows to the framed picture once it is ready.
void TestZuBDrawer::guideLinksAndPictures()
{
    QVERIFY(ZuBTestFolder::write(m_folder->workFile("configList.xml"), configList({"guide.xml"})));
    QDir().mkpath(m_folder->workFile("images"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_folder->workFile("images/1.png")));
    std::unique_ptr<ZuBrowser> window = makeWindow();
    window->show();
    auto *steps = leftControl<ZuSC_WebBigStepList>(*window, "bigStepList");
    ZuSC_WebStepItem *first = steps->getStepList(0)->getStep(0);

    const int tabs = window->views().size();
    first->qml_clickUrlTitleText(QStringLiteral("注册页"));
    QCOMPARE(window->views().size(), tabs + 1);
    QCOMPARE(window->views().last()->url(), QUrl(loopbackAddress("shop", "/register")));

    auto *image = qobject_cast<ZuSC_WebStepImage *>(first->qml_getImageList().at(0));
    QVERIFY(image);
    image->qml_clickImage();
    ZuBShowImage *view = nullptr;
    for (QWindow *shown : QGuiApplication::allWindows()) {
        if (auto *candidate = qobject_cast<ZuBShowImage *>(shown))
            view = candidate;
    }
    QVERIFY(view);
    QCOMPARE(view->imagePath(), QUrl::fromLocalFile(m_folder->workFile("images/1.png")).toString());
    auto *dialog = window->findChild<ZuPopDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->x(), window->x() + ZuBrowser::LeftDrawerWidth);
    QTRY_COMPARE(dialog->size(), QSize(44, 34));
    QCOMPARE(m_kit->shown, QStringList());
}

int main(int argc, char *argv[])
{
    zutest::GiveUpRootIfAsked();
    QApplication app(argc, argv);
    TestZuBDrawer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zub_drawer.moc"
