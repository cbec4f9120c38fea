/*
 * Fills one process-wide settings object from the ini file and the environment, and answers the
 * static getters from it. Load writes the fields without a lock, so it has to finish before other
 * threads read them.
 */
#include "ZuUpdaterSettings.h"

#include "ZuIniText.h"
#include "ZuLog.h"

#include <QVariant>

void ZuUpdaterSettings::Load(const QString &programFolder)
{
    ZuUpdaterSettings &settings = Instance();
    const QString path = programFolder + QStringLiteral("/ZuUpdater.ini");
    const ZuIniText ini(path);
    const QString host = ini.Value(QStringLiteral("FileServer/host")).trimmed();
    if (!host.isEmpty())
        settings.m_defaultHost = host;
    // Only "true" (or "1") allows; a refusePlainHttp that is anything but false (or 0) refuses.
    const QString allow = ini.Value(QStringLiteral("Security/allowPlainHttp")).trimmed().toLower();
    // Both settings must agree: allowPlainHttp=true with refusePlainHttp=no still gives false,
    // because QVariant reads "no" as true. An allowPlainHttp of "yes" allows nothing.
    settings.m_allowPlainHttp =
        (allow == QLatin1String("true") || allow == QLatin1String("1"))
        && !QVariant(ini.Value(QStringLiteral("Security/refusePlainHttp"), QStringLiteral("false"))).toBool();

    const QByteArray file = path.toUtf8();
    // Taken after the host is settled, so the log names the host in force.
    const QByteArray used = settings.m_defaultHost.toUtf8();
    if (!ini.Exists()) {
        ZU_LOG(zulog::KindInfo, "no settings file %s: file-server host %s (the default)", file.constData(),
               used.constData());
    } else if (!ini.IsReadable()) {
        ZU_LOG(zulog::KindError, "settings file %s cannot be read: file-server host %s (the default)",
               file.constData(), used.constData());
    } else if (host.isEmpty()) {
        ZU_LOG(zulog::KindInfo, "settings read from %s: no [FileServer] host, file-server host %s (the default)",
               file.constData(), used.constData());
    } else {
        ZU_LOG(zulog::KindInfo, "settings read from %s: file-server host %s", file.constData(), used.constData());
    }
    ini.LogTrouble();

    const QByteArray answer = qgetenv("ZU_UPDATER_AUTO_ANSWER").trimmed().toLower();
    // Case and outer spaces do not matter here, so " First " counts as "first". Other text, or an
    // unset variable, leaves the field as it was, which is None at start.
    if (answer == "first")
        settings.m_autoAnswer = AutoAnswer::First;
    else if (answer == "second")
        settings.m_autoAnswer = AutoAnswer::Second;
}

QString ZuUpdaterSettings::DefaultHost()
{
    return Instance().m_defaultHost;
}

bool ZuUpdaterSettings::AllowsPlainHttp()
{
    return Instance().m_allowPlainHttp;
}

ZuUpdaterSettings::AutoAnswer ZuUpdaterSettings::GetAutoAnswer()
{
    return Instance().m_autoAnswer;
}

ZuUpdaterSettings &ZuUpdaterSettings::Instance()
{
    static ZuUpdaterSettings settings;
    return settings;
}
