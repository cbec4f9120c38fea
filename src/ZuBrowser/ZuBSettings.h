#pragma once

#include "zubrowser_global.h"

#include <QString>

#include <memory>

class QSettings;
class ZuIniText;

// The browser's settings. The program file (an INI file beside the program, "ZuBrowser.ini")
// holds what the installation fixes: service host and ports, product title, home and forum
// pages, the outside services and whether the updater is started. The user file (an INI file in
// the user's configuration folder) holds what each user sets: the proxy. A missing file or key
// gives the default; a port or time-out that is not a number in range gives the default and a
// log line. Groups and keys:
//
//   [Service]      Host=127.0.0.1  ConfigPort=8123  CommandPort=8639
//   [Translation]  TcpPort=10005  UdpPort=10005  SslPort=10006  TimeoutMs=10000
//   [Browser]      ProductTitle=ZuBrowser  HomeUrl=http://127.0.0.1:8123/home.html
//                  ForumUrl=http://127.0.0.1:8123/forum.html  SkipUpdater=false
//   [WordService]  BaseUrl=http://127.0.0.1:8123  Key=(empty)
//   [Currency]     Host=127.0.0.1  Port=80  Namespace=http://tempuri.org/
//   [Katakana]     Url=http://127.0.0.1:8123/katakana.html
//   user file: [Proxy] Enable=false  Server=(empty, "host:port")
//
// Texts are read as UTF-8, and a value holding a comma as one text (ZuIniText).
class ZUBROWSER_EXPORT ZuBSettings
{
public:
    explicit ZuBSettings(const QString &programFile = defaultProgramFile(),
                         const QString &userFile = defaultUserFile());
    ~ZuBSettings();
    ZuBSettings(const ZuBSettings &) = delete;
    ZuBSettings &operator=(const ZuBSettings &) = delete;

    // "ZuBrowser.ini" in the program's folder.
    static QString defaultProgramFile();
    // "ZuBrowser" in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString userConfigFolder();
    // "user.ini" in the user's configuration folder.
    static QString defaultUserFile();
    // Makes folder (and its parents) when missing; a folder made here is the user's only (0700).
    static bool makePrivateFolder(const QString &folder);

    QString programFile() const { return m_programFile; }
    // Logs which program file the settings come from: read, missing, there but unreadable, or
    // read but without any key of the list above (then every setting has its default). The
    // program calls it once at start.
    void logProgramFile() const;
    QString userFile() const { return m_userFile; }

    QString serviceHost() const;
    int configPort() const;
    int commandPort() const;
    int translateTcpPort() const;
    int translateUdpPort() const;
    int translateSslPort() const;
    int translateTimeoutMs() const;

    QString productTitle() const;
    QString homeUrl() const;
    QString forumUrl() const;
    bool skipUpdater() const;

    QString wordServiceBaseUrl() const;
    // Never logged: it travels in the word service's query.
    QString wordServiceKey() const;
    QString currencyHost() const;
    int currencyPort() const;
    QString currencyNamespace() const;
    QString katakanaUrl() const;

    // Whether the user file holds either proxy value; when it holds neither, the proxy comes from
    // the system (SystemProxy).
    bool hasProxySettings() const;
    bool proxyEnabled() const;
    QString proxyServer() const;
    // Writes both proxy values to the user file (its folder is made when missing); false when the
    // file cannot be written.
    bool setProxy(bool enabled, const QString &server);

private:
    bool holdsKnownKey() const;
    QString text(const QString &key, const QString &fallback) const;
    int number(const QString &key, int fallback, int lowest, int highest) const;

    QString m_programFile;
    QString m_userFile;
    std::unique_ptr<const ZuIniText> m_program;
    std::unique_ptr<QSettings> m_user;
};
