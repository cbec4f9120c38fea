#include "ZuUpdaterSettings.h"

#include <QSettings>

void ZuUpdaterSettings::Load(const QString &programFolder)
{
    ZuUpdaterSettings &settings = Instance();
    const QSettings ini(programFolder + QStringLiteral("/ZuUpdater.ini"), QSettings::IniFormat);
    const QString host = ini.value(QStringLiteral("FileServer/host")).toString().trimmed();
    if (!host.isEmpty())
        settings.m_defaultHost = host;
    // Only "true" (or "1") allows; a refusePlainHttp that is anything but false (or 0) refuses.
    const QString allow = ini.value(QStringLiteral("Security/allowPlainHttp")).toString().trimmed().toLower();
    settings.m_allowPlainHttp = (allow == QLatin1String("true") || allow == QLatin1String("1"))
                                && !ini.value(QStringLiteral("Security/refusePlainHttp"), false).toBool();

    const QByteArray answer = qgetenv("ZU_UPDATER_AUTO_ANSWER").trimmed().toLower();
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
