/*
 * Reads the installation's settings from one INI file and reads and writes the user's proxy choice
 * in another. Program values pass through shared helpers for texts, numbers and flags, which
 * supply the default for an absent key. Number getters also check a range and fall back when a
 * value breaks it. The proxy values go through QSettings instead, because they are the ones
 * written back.
 */
#include "ZuBSettings.h"

#include "ZuIniText.h"
#include "ZuLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

std::unique_ptr<QSettings> openIni(const QString &file)
{
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // QSettings would otherwise read and write INI text as Latin-1 with escapes, so the codec is
    // set before any value is touched.
    settings->setIniCodec("UTF-8");
    return settings;
}

// "true" or "false" in any case, or a number (non-zero is true); fallback when the key is absent.
bool readFlag(bool present, const QString &text, bool fallback)
{
    if (!present)
        return fallback;
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Text that is no number converts to 0, so "yes" or an empty value counts as false, while "1"
    // and "-1" count as true.
    return value.toInt() != 0;
}

const int MaxPort = 65535;
// One hour in milliseconds, 3,600,000.
const int MaxTimeoutMs = 3600 * 1000;

// Every key the program file may hold.
const char *const ProgramKeys[] = {
    "Service/Host",         "Service/ConfigPort",  "Service/CommandPort",  "Translation/TcpPort",
    "Translation/UdpPort",  "Translation/SslPort", "Translation/TimeoutMs", "Browser/ProductTitle",
    "Browser/HomeUrl",      "Browser/ForumUrl",    "Browser/SkipUpdater",  "WordService/BaseUrl",
    "WordService/Key",      "Currency/Host",       "Currency/Port",        "Currency/Namespace",
    "Katakana/Url",
};

} // namespace

ZuBSettings::ZuBSettings(const QString &programFile, const QString &userFile)
    : m_programFile(programFile)
    , m_userFile(userFile)
    , m_program(std::make_unique<const ZuIniText>(programFile))
    , m_user(openIni(userFile))
{
}

ZuBSettings::~ZuBSettings() = default;

QString ZuBSettings::defaultProgramFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZuBrowser.ini");
}

// The generic location carries no application name, so the folder is appended here and stays the
// same whatever name the application has set.
QString ZuBSettings::userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ZuBrowser");
}

QString ZuBSettings::defaultUserFile()
{
    return userConfigFolder() + QStringLiteral("/user.ini");
}

// A folder that already exists keeps its permissions. When several levels are made, only the last
// one is narrowed to the owner; parents keep the permissions they were created with.
bool ZuBSettings::makePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return true;
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// The cases run from the most basic to the most specific, so the log names the first reason that
// applies. The values shown come from the ordinary getters, so a number out of range adds its own
// log line here.
void ZuBSettings::logProgramFile() const
{
    const QFileInfo file(m_programFile);
    const QByteArray path = file.absoluteFilePath().toUtf8();
    if (!file.exists()) {
        ZU_LOG(zulog::KindError, "no settings file %s: every setting has its default (service host %s, "
               "configuration port %d, translation ports %d/%d)", path.constData(),
               serviceHost().toUtf8().constData(), configPort(), translateTcpPort(), translateSslPort());
    } else if (!m_program->IsReadable()) {
        ZU_LOG(zulog::KindError, "settings file %s cannot be read: every setting has its default (service "
               "host %s, configuration port %d, translation ports %d/%d)", path.constData(),
               serviceHost().toUtf8().constData(), configPort(), translateTcpPort(), translateSslPort());
    } else if (!holdsKnownKey()) {
        ZU_LOG(zulog::KindError, "settings file %s holds no known key: every setting has its default (service "
               "host %s, configuration port %d, translation ports %d/%d)", path.constData(),
               serviceHost().toUtf8().constData(), configPort(), translateTcpPort(), translateSslPort());
    } else {
        ZU_LOG(zulog::KindInfo, "settings read from %s (service host %s, configuration port %d)", path.constData(),
               serviceHost().toUtf8().constData(), configPort());
    }
    m_program->LogTrouble();
}

// One listed key is enough, even if its value is later rejected. A new program setting has to be
// added to ProgramKeys too, or a file holding just that key would be reported as having no known
// key.
bool ZuBSettings::holdsKnownKey() const
{
    for (const char *key : ProgramKeys) {
        if (m_program->Contains(QLatin1String(key)))
            return true;
    }
    return false;
}

QString ZuBSettings::text(const QString &key, const QString &fallback) const
{
    return m_program->Value(key, fallback);
}

// An absent key gives the fallback silently, while a bad value is logged on each call. With
// ConfigPort=70000 the value exceeds 65535, so 8123 is returned; "80a" fails the conversion and
// ends the same way. The fallback is returned without a range check.
int ZuBSettings::number(const QString &key, int fallback, int lowest, int highest) const
{
    if (!m_program->Contains(key))
        return fallback;
    bool ok = false;
    const int value = m_program->Value(key).trimmed().toInt(&ok);
    if (!ok || value < lowest || value > highest) {
        ZU_LOG(zulog::KindError, "setting %s of %s is not a number from %d to %d; using %d",
               key.toUtf8().constData(), m_programFile.toUtf8().constData(), lowest, highest, fallback);
        return fallback;
    }
    return value;
}

QString ZuBSettings::serviceHost() const
{
    return text(QStringLiteral("Service/Host"), QStringLiteral("127.0.0.1"));
}

int ZuBSettings::configPort() const
{
    return number(QStringLiteral("Service/ConfigPort"), 8123, 1, MaxPort);
}

int ZuBSettings::commandPort() const
{
    return number(QStringLiteral("Service/CommandPort"), 8639, 1, MaxPort);
}

int ZuBSettings::translateTcpPort() const
{
    return number(QStringLiteral("Translation/TcpPort"), 10005, 1, MaxPort);
}

int ZuBSettings::translateUdpPort() const
{
    return number(QStringLiteral("Translation/UdpPort"), 10005, 1, MaxPort);
}

int ZuBSettings::translateSslPort() const
{
    return number(QStringLiteral("Translation/SslPort"), 10006, 1, MaxPort);
}

int ZuBSettings::translateTimeoutMs() const
{
    // Ten seconds unless the file says otherwise; zero is refused, so it cannot be used to mean no
    // time-out.
    return number(QStringLiteral("Translation/TimeoutMs"), 10000, 1, MaxTimeoutMs);
}

QString ZuBSettings::productTitle() const
{
    return text(QStringLiteral("Browser/ProductTitle"), QStringLiteral("ZuBrowser"));
}

QString ZuBSettings::homeUrl() const
{
    return text(QStringLiteral("Browser/HomeUrl"), QStringLiteral("http://127.0.0.1:8123/home.html"));
}

QString ZuBSettings::forumUrl() const
{
    return text(QStringLiteral("Browser/ForumUrl"), QStringLiteral("http://127.0.0.1:8123/forum.html"));
}

bool ZuBSettings::skipUpdater() const
{
    const QString key = QStringLiteral("Browser/SkipUpdater");
    // Presence is passed separately because an absent key and an empty value could otherwise not
    // be told apart.
    return readFlag(m_program->Contains(key), m_program->Value(key), false);
}

QString ZuBSettings::wordServiceBaseUrl() const
{
    return text(QStringLiteral("WordService/BaseUrl"), QStringLiteral("http://127.0.0.1:8123"));
}

QString ZuBSettings::wordServiceKey() const
{
    return text(QStringLiteral("WordService/Key"), QString());
}

QString ZuBSettings::currencyHost() const
{
    return text(QStringLiteral("Currency/Host"), QStringLiteral("127.0.0.1"));
}

int ZuBSettings::currencyPort() const
{
    return number(QStringLiteral("Currency/Port"), 80, 1, MaxPort);
}

QString ZuBSettings::currencyNamespace() const
{
    return text(QStringLiteral("Currency/Namespace"), QStringLiteral("http://tempuri.org/"));
}

QString ZuBSettings::katakanaUrl() const
{
    return text(QStringLiteral("Katakana/Url"), QStringLiteral("http://127.0.0.1:8123/katakana.html"));
}

// Mere presence counts, whatever the value. Since setProxy writes both keys even when the proxy is
// off, a saved "off" is an explicit choice and differs from never having chosen.
bool ZuBSettings::hasProxySettings() const
{
    return m_user->contains(QStringLiteral("Proxy/Enable")) || m_user->contains(QStringLiteral("Proxy/Server"));
}

bool ZuBSettings::proxyEnabled() const
{
    const QString key = QStringLiteral("Proxy/Enable");
    return readFlag(m_user->contains(key), m_user->value(key).toString(), false);
}

QString ZuBSettings::proxyServer() const
{
    return m_user->value(QStringLiteral("Proxy/Server"), QString()).toString();
}

bool ZuBSettings::setProxy(bool enabled, const QString &server)
{
    // The folder comes first so that, when it is new, its permissions are narrowed before the file
    // is written into it.
    if (!makePrivateFolder(QFileInfo(m_userFile).absolutePath()))
        return false;
    m_user->setValue(QStringLiteral("Proxy/Enable"), enabled);
    m_user->setValue(QStringLiteral("Proxy/Server"), server);
    // QSettings normally delays writing. Syncing now makes the status below tell whether this
    // write succeeded.
    m_user->sync();
    return m_user->status() == QSettings::NoError;
}
