/*
 * Stores one entry's title and configuration name; only a changed title is signalled.
 */
#include "ZuSC_WebConfig.h"

#include "ZuSC_SetAndNotify.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QQmlEngine>

ZuSC_WebConfig::ZuSC_WebConfig()
{
    // The entry has no QObject parent, so without this the QML engine could take ownership when an
    // invokable method returns it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebConfig::~ZuSC_WebConfig() = default;

void ZuSC_WebConfig::setTitleName(const QString &title)
{
    ZuSC_SetAndNotify(this, m_title, title, &ZuSC_WebConfig::titleChanged);
}

void ZuSC_WebConfig::setConfigName(const QString &configName)
{
    m_configName = configName;
}

#endif
