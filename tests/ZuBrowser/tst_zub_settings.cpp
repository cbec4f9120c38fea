/*
 * Checks how ZuBSettings reads, defaults, logs and stores settings, and which names
 * isPlainConfigName accepts. The settings tests each make their own ZuBTestFolder, write an ini
 * file there or leave it out, build ZuBSettings on that path and compare its getters or its log
 * messages with fixed values. The table-driven tests take their rows from the function of the same
 * name ending in _data. The tests that look at messages share one log capture, so they clear it
 * just before the calls whose messages they count.
 */
#include "ZuBConfigName.h"
#include "ZuBSettings.h"
#include "ZuBTestFolder.h"
#include "ZuTestLogCapture.h"

#include <QtTest>

// The settings files and the check of names of downloaded files.
class TestZuBSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, once per row where a slot with the same name plus
    // _data exists. Renaming one of such a pair without the other breaks the link, and QFETCH then
    // finds no data.
    void defaultsWithoutFiles();
    void valuesFromTheProgramFile();
    void badNumbersFallBack_data();
    void badNumbersFallBack();
    void proxyIsKeptPerUser();
    void programFileIsNamed_data();
    void programFileIsNamed();
    void plainConfigNames_data();
    void plainConfigNames();
    void misreadValuesAreLogged_data();
    void misreadValuesAreLogged();

private:
    // One object serves every test and row, so messages from earlier ones may still be in it.
    // Clear it after the set-up and before the measured call.
    zutest::ZuTestLogCapture m_log;
};

// Each row pairs a state of the program file with the one message expected for it. The kind is
// stored as an int and cast back to zulog::FileKind in the test.
void TestZuBSettings::programFileIsNamed_data()
{
    QTest::addColumn<QString>("state"); // the program file: "read", "missing" or a folder in its place
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line"); // %1 the file's path
    // The row's file sets only the host, so port 8123 in the message is the default: the message
    // gives the values in force, not just those found in the file.
    QTest::newRow("read") << "read" << int(zulog::KindInfo)
                          << "settings read from %1 (service host 10.1.2.3, configuration port 8123)";
    QTest::newRow("missing") << "missing" << int(zulog::KindError)
                             << "no settings file %1: every setting has its default (service host 127.0.0.1, "
                                "configuration port 8123, translation ports 10005/10006)";
    // Something exists at the path here but is no readable file, so the wording must differ from
    // that for a missing file, though the defaults are the same.
    QTest::newRow("unreadable") << "folder" << int(zulog::KindError)
                                << "settings file %1 cannot be read: every setting has its default (service host "
                                   "127.0.0.1, configuration port 8123, translation ports 10005/10006)";
    // A file that reads but says nothing the browser knows is not taken for its settings.
    const QString noKnownKey = QStringLiteral("settings file %1 holds no known key: every setting has its default "
                                              "(service host 127.0.0.1, configuration port 8123, translation ports "
                                              "10005/10006)");
    QTest::newRow("random bytes") << "random" << int(zulog::KindError) << noKnownKey;
    QTest::newRow("misspelt group") << "misspelt" << int(zulog::KindError) << noKnownKey;
    QTest::newRow("empty") << "empty" << int(zulog::KindError) << noKnownKey;
    QTest::newRow("one known key among unknown ones")
        << "one known" << int(zulog::KindInfo) << "settings read from %1 (service host 127.0.0.1, configuration port 8124)";
}

// The start says which settings file it went by, or that there was none to go by.
void TestZuBSettings::programFileIsNamed()
{
    QFETCH(QString, state);
    QFETCH(int, kind);
    QFETCH(QString, line);
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("ZuBrowser.ini"));
    if (state == QLatin1String("read")) {
        QVERIFY(ZuBTestFolder::write(path, "[Service]\nHost=10.1.2.3\n"));
    } else if (state == QLatin1String("folder")) {
        // A folder made at the ini path exists but cannot be read as a file, whatever the rights
        // of the user running the test.
        QVERIFY(QDir().mkpath(path));
    } else if (state == QLatin1String("random")) {
        QByteArray noise(4096, '\0');
        // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
        QRandomGenerator generator(20240611);
        for (char &byte : noise)
            byte = char(generator.bounded(256));
        QVERIFY(ZuBTestFolder::write(path, noise));
    } else if (state == QLatin1String("misspelt")) {
        // Two near misses in one file: a right key in a misspelt group, and a right group whose
        // key is written tcpport instead of TcpPort. Neither may count as known.
        QVERIFY(ZuBTestFolder::write(path, "[Servce]\nHost=10.1.2.3\n[Translation]\ntcpport=1\n"));
    } else if (state == QLatin1String("empty")) {
        // A file of zero bytes exists and can be read, so it must be reported as holding no known
        // key, not as missing.
        QVERIFY(ZuBTestFolder::write(path, QByteArray()));
    } else if (state == QLatin1String("one known")) {
        QVERIFY(ZuBTestFolder::write(path, "[Notes]\nWho=ops\n[Service]\nConfigPort=8124\n"));
    }
    // The user file is given a path in the test folder as well, so the user's real settings play
    // no part.
    const ZuBSettings settings(path, folder.workFile(QStringLiteral("user.ini")));
    m_log.clear();
    settings.logProgramFile();
    // Comparing the whole list demands exactly one message of this kind; a second one fails the
    // row as surely as a wrong text. Messages of other kinds are not looked at.
    QCOMPARE(m_log.messages(zulog::FileKind(kind)), QList<QString>{line.arg(path)});
}

void TestZuBSettings::defaultsWithoutFiles()
{
    ZuBTestFolder folder;
    // Neither file is created, so every value below has to come from the built-in defaults.
    ZuBSettings settings(folder.workFile(QStringLiteral("none.ini")), folder.workFile(QStringLiteral("user.ini")));
    QCOMPARE(settings.serviceHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.configPort(), 8123);
    QCOMPARE(settings.commandPort(), 8639);
    QCOMPARE(settings.translateTcpPort(), 10005);
    // TCP and UDP share port 10005 by default and SSL has 10006, which is why the log message
    // above names just two translation ports.
    QCOMPARE(settings.translateUdpPort(), 10005);
    QCOMPARE(settings.translateSslPort(), 10006);
    QCOMPARE(settings.translateTimeoutMs(), 10000);
    QCOMPARE(settings.productTitle(), QStringLiteral("ZuBrowser"));
    QCOMPARE(settings.homeUrl(), QStringLiteral("http://127.0.0.1:8123/home.html"));
    QCOMPARE(settings.forumUrl(), QStringLiteral("http://127.0.0.1:8123/forum.html"));
    QCOMPARE(settings.skipUpdater(), false);
    QCOMPARE(settings.wordServiceBaseUrl(), QStringLiteral("http://127.0.0.1:8123"));
    QCOMPARE(settings.wordServiceKey(), QString());
    QCOMPARE(settings.currencyHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(settings.currencyPort(), 80);
    QCOMPARE(settings.currencyNamespace(), QStringLiteral("http://tempuri.org/"));
    QCOMPARE(settings.katakanaUrl(), QStringLiteral("http://127.0.0.1:8123/katakana.html"));
    QCOMPARE(settings.proxyEnabled(), false);
    QCOMPARE(settings.proxyServer(), QString());
    // Reading makes no file.
    QVERIFY(!QFileInfo::exists(settings.programFile()));
    QVERIFY(!QFileInfo::exists(settings.userFile()));

    // The default places.
    QCOMPARE(ZuBSettings::defaultProgramFile(), QCoreApplication::applicationDirPath() + QStringLiteral("/ZuBrowser.ini"));
    // The expected path lies under the test folder's configFolder(), so the ZuBTestFolder must be
    // alive whenever the default user path is asked for.
    QCOMPARE(ZuBSettings::userConfigFolder(), folder.configFolder() + QStringLiteral("/ZuBrowser"));
    QCOMPARE(ZuBSettings::defaultUserFile(), folder.configFolder() + QStringLiteral("/ZuBrowser/user.ini"));
}

// Every value in the file differs from its default, so a key that is not read shows up as a
// failure. The translation ports are 1, 2 and 3 so that swapped keys show too.
void TestZuBSettings::valuesFromTheProgramFile()
{
    ZuBTestFolder folder;
    const QString ini = folder.workFile(QStringLiteral("ZuBrowser.ini"));
    // The title and the Katakana address hold unquoted commas. QSettings takes such a comma in an
    // ini file as a list separator, yet both values must come back whole, and the title's Chinese
    // characters unharmed.
    QVERIFY(ZuBTestFolder::write(ini, "[Service]\nHost=10.1.2.3\nConfigPort=18123\nCommandPort=18639\n"
                                      "[Translation]\nTcpPort=1\nUdpPort=2\nSslPort=3\nTimeoutMs=500\n"
                                      "[Browser]\nProductTitle=购物浏览器, 日本\nHomeUrl=http://home/\nForumUrl=http://forum/\n"
                                      "SkipUpdater=true\n"
                                      "[WordService]\nBaseUrl=http://words\nKey=k-123\n"
                                      "[Currency]\nHost=rates\nPort=8080\nNamespace=http://ns/\n"
                                      "[Katakana]\nUrl=http://kana/?q=a,b\n"));
    ZuBSettings settings(ini, folder.workFile(QStringLiteral("user.ini")));
    QCOMPARE(settings.serviceHost(), QStringLiteral("10.1.2.3"));
    QCOMPARE(settings.configPort(), 18123);
    QCOMPARE(settings.commandPort(), 18639);
    QCOMPARE(settings.translateTcpPort(), 1);
    QCOMPARE(settings.translateUdpPort(), 2);
    QCOMPARE(settings.translateSslPort(), 3);
    QCOMPARE(settings.translateTimeoutMs(), 500);
    QCOMPARE(settings.productTitle(), QStringLiteral("购物浏览器, 日本"));
    QCOMPARE(settings.homeUrl(), QStringLiteral("http://home/"));
    QCOMPARE(settings.forumUrl(), QStringLiteral("http://forum/"));
    QCOMPARE(settings.skipUpdater(), true);
    QCOMPARE(settings.wordServiceBaseUrl(), QStringLiteral("http://words"));
    QCOMPARE(settings.wordServiceKey(), QStringLiteral("k-123"));
    QCOMPARE(settings.currencyHost(), QStringLiteral("rates"));
    QCOMPARE(settings.currencyPort(), 8080);
    QCOMPARE(settings.currencyNamespace(), QStringLiteral("http://ns/"));
    QCOMPARE(settings.katakanaUrl(), QStringLiteral("http://kana/?q=a,b"));
}

// Each value goes to a port and to a timeout, so it has to be unusable for both. 4000000, for
// instance, is above the highest port, 65535, and is refused as a timeout too.
void TestZuBSettings::badNumbersFallBack_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("text") << QByteArray("abc");
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-1");
    QTest::newRow("too large") << QByteArray("4000000");
    // The key is present with nothing after the equals sign. That counts as a bad number and is
    // logged, unlike a key that is left out.
    QTest::newRow("empty") << QByteArray("");
}

void TestZuBSettings::badNumbersFallBack()
{
    QFETCH(QByteArray, value);
    ZuBTestFolder folder;
    const QString ini = folder.workFile(QStringLiteral("ZuBrowser.ini"));
    QVERIFY(ZuBTestFolder::write(ini, "[Service]\nConfigPort=" + value + "\n[Translation]\nTimeoutMs=" + value + "\n"));
    ZuBSettings settings(ini, folder.workFile(QStringLiteral("user.ini")));
    // The errors are expected from the getters, not from the constructor, so the log is cleared
    // between the two.
    m_log.clear();
    QCOMPARE(settings.configPort(), 8123);
    QCOMPARE(settings.translateTimeoutMs(), 10000);
    const QList<QString> errors = m_log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 2);
    // The port is read before the timeout above, so its error comes first. Swapping those two
    // comparisons would break this check.
    QVERIFY(errors.first().contains(QStringLiteral("Service/ConfigPort")));
}

void TestZuBSettings::proxyIsKeptPerUser()
{
    ZuBTestFolder folder;
    const QString program = folder.workFile(QStringLiteral("ZuBrowser.ini"));
    {
        // With one argument the user file is the default one, which the next line expects inside
        // the test folder. The block ends this object's life before a second one reads the proxy
        // back.
        ZuBSettings settings(program);
        QCOMPARE(settings.userFile(), folder.configFolder() + QStringLiteral("/ZuBrowser/user.ini"));
        QVERIFY(!settings.hasProxySettings());
        QVERIFY(settings.setProxy(true, QStringLiteral("proxy.example:3128")));
    }
    ZuBSettings again(program);
    QVERIFY(again.hasProxySettings());
    QCOMPARE(again.proxyEnabled(), true);
    QCOMPARE(again.proxyServer(), QStringLiteral("proxy.example:3128"));
    QVERIFY(QFileInfo::exists(folder.configFolder() + QStringLiteral("/ZuBrowser/user.ini")));
    // Nothing was written beside the program's settings.
    QVERIFY(!QFileInfo::exists(program));
    // Switching the proxy off must be stored as well: the fresh object on the next line has to
    // read false where true was stored before.
    QVERIFY(again.setProxy(false, QString()));
    QCOMPARE(ZuBSettings(program).proxyEnabled(), false);
}

void TestZuBSettings::plainConfigNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("browser.xml") << "browser.xml" << true;
    QTest::newRow("configList.xml") << "configList.xml" << true;
    QTest::newRow("guide-1_a.v2.xml") << "guide-1_a.v2.xml" << true;
    // Two dots alone do no harm: without a slash the name cannot lead to a parent folder. Here the
    // first dot is the name and .xml the ending, whereas .xml by itself has no name and is
    // refused.
    QTest::newRow("..xml") << "..xml" << true;
    QTest::newRow("../x.xml") << "../x.xml" << false;
    QTest::newRow("/a.xml") << "/a.xml" << false;
    QTest::newRow("dir/a.xml") << "dir/a.xml" << false;
    QTest::newRow("a\\b.xml") << "a\\b.xml" << false;
    QTest::newRow("user.config") << "user.config" << false;
    QTest::newRow("history.txt") << "history.txt" << false;
    QTest::newRow("certs/cacert.pem") << "certs/cacert.pem" << false;
    QTest::newRow("ZuUpdater") << "ZuUpdater" << false;
    // These names are refused even though most of them are formed like plain ones. Config.xml
    // shows that case does not matter in this check, and my_config.xml below that the whole name
    // must match, not just its end.
    for (const char *updaterFile : {"config.xml", "web_config.xml", "download_config.xml", "replace_config.xml",
                                    "Config.xml", "browser.xml.option"})
        QTest::newRow(updaterFile) << updaterFile << false;
    QTest::newRow("my_config.xml") << "my_config.xml" << true;
    QTest::newRow("a.xml.exe") << "a.xml.exe" << false;
    // The ending is compared with case, so .XML is not .xml.
    QTest::newRow("A.XML") << "A.XML" << false;
    QTest::newRow(".xml") << ".xml" << false;
    QTest::newRow("empty") << "" << false;
    // In many pattern languages $ also matches before a last line feed, so a check ending in $
    // would let this name through.
    QTest::newRow("trailing line feed") << "a.xml\n" << false;
    QTest::newRow("space") << "a b.xml" << false;
    QTest::newRow("chinese") << "指南.xml" << false;
    // Built from pieces because a C string literal would end at the NUL. Code that passes the name
    // on as a C string would likewise see just a.xml, so the whole name has to be judged.
    QTest::newRow("NUL") << QStringLiteral("a.xml") + QChar(0) + QStringLiteral(".exe") << false;
}

void TestZuBSettings::plainConfigNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainConfigName(name), plain);
}

void TestZuBSettings::misreadValuesAreLogged_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("homeUrl");
    QTest::addColumn<QString>("note"); // what the log says of Browser/HomeUrl; empty: nothing

    QTest::newRow("a session id") << QByteArray("[Browser]\nHomeUrl=http://shop/a;jsessionid=1\n")
                                  << QStringLiteral("http://shop/a")
                                  << QStringLiteral("Browser/HomeUrl is read as \"http://shop/a\", not as written "
                                                    "(http://shop/a;jsessionid=1): a ; outside double quotes begins "
                                                    "a comment: put the value in double quotes");
    QTest::newRow("a session id, quoted") << QByteArray("[Browser]\nHomeUrl=\"http://shop/a;jsessionid=1\"\n")
                                          << QStringLiteral("http://shop/a;jsessionid=1") << QString();
    // The file holds a single backslash before home.html. It is read as the start of an escape, \h
    // is unknown, and both characters vanish, leaving shopome.html.
    QTest::newRow("a lone backslash") << QByteArray("[Browser]\nHomeUrl=file:///C:/shop\\home.html\n")
                                      << QStringLiteral("file:///C:/shopome.html")
                                      << QStringLiteral("a \\ begins an escape: write \\\\ for each \\");
    // Four backslashes in the source are two in the file and one in the value read.
    QTest::newRow("an escaped backslash") << QByteArray("[Browser]\nHomeUrl=file:///C:/shop\\\\home.html\n")
                                          << QStringLiteral("file:///C:/shop\\home.html") << QString();
}

// A value of the program file that reads otherwise than written because of a ";" or a "\" is
// logged with the file, how it reads, how it stands and how to write it.
void TestZuBSettings::misreadValuesAreLogged()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, homeUrl);
    QFETCH(QString, note);
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("ZuBrowser.ini"));
    QVERIFY(ZuBTestFolder::write(path, text));
    const ZuBSettings settings(path, folder.workFile(QStringLiteral("user.ini")));
    QCOMPARE(settings.homeUrl(), homeUrl);
    // Cleared after homeUrl() so that just the messages of logProgramFile() are counted.
    m_log.clear();
    settings.logProgramFile();
    const QList<QString> errors = m_log.messages(zulog::KindError);
    if (note.isEmpty()) {
        QCOMPARE(errors, QList<QString>());
        return;
    }
    // The files in these rows hold a known key, so the message naming the file is an info and does
    // not add to the errors.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(path + QStringLiteral(": ")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(note), qPrintable(errors.first()));
}

// Runs the tests with a QCoreApplication and no GUI; applicationDirPath() in defaultsWithoutFiles
// needs that object. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestZuBSettings)
#include "tst_zub_settings.moc"
