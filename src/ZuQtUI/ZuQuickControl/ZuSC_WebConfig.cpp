#include "ZuSC_WebConfig.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QQmlEngine>

ZuSC_WebConfig::ZuSC_WebConfig()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebConfig::~ZuSC_WebConfig() = default;

void ZuSC_WebConfig::setTitleName(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void ZuSC_WebConfig::setConfigName(const QString &configName)
{
    m_configName = configName;
}

#endif
