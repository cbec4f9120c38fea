/*
 * Owns the entries of the chooser and passes the user's choice on as an index. The program fills
 * the list, signals it once, and on configChanged fetches the entry with getConfig().
 */
#include "ZuSC_WebConfigList.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuSC_WebConfig.h"

ZuSC_WebConfigList::ZuSC_WebConfigList()
    : ZuSC_WebConfigList(-1)
{
}

ZuSC_WebConfigList::ZuSC_WebConfigList(int key)
    : ZuASC_Object(key)
{
}

ZuSC_WebConfigList::~ZuSC_WebConfigList() = default;

QString ZuSC_WebConfigList::getControlKind() const
{
    return QStringLiteral("zusc_webConfigList");
}

ZuASC_Object *ZuSC_WebConfigList::createNew(int key) const
{
    return new ZuSC_WebConfigList(key);
}

ZuSC_WebConfig *ZuSC_WebConfigList::addConfig(const QString &title, const QString &configName,
                                              bool notify)
{
    // The list owns the entry; the returned pointer is good until clear() or the destruction of
    // the control.
    auto *config = m_configs.append(new ZuSC_WebConfig);
    config->setConfigName(configName);
    config->setTitleName(title);
    if (notify)
        emit configListChanged();
    return config;
}

void ZuSC_WebConfigList::clear()
{
    // Takes effect at once for getConfigCount() and getConfig(), but QML still holds the old
    // entries until notify_configListChanged().
    m_configs.releaseAll();
}

void ZuSC_WebConfigList::notify_configListChanged()
{
    emit configListChanged();
}

ZuSC_WebConfig *ZuSC_WebConfigList::getConfig(int index) const
{
    return m_configs.at(index);
}

void ZuSC_WebConfigList::configHasChanged(int index)
{
    // A combo box reports index 0 while its list is still empty, and -1 when it is cleared.
    if (index >= 0 && index < m_configs.count())
        emit configChanged(index);
}

QList<QObject *> ZuSC_WebConfigList::qml_getConfigList() const
{
    // A fresh list of the same pointers on each read, so QML has to read again after a change.
    return m_configs.objects();
}

#endif
