#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include "ZuASC_Object.h"
#include "ZuSC_OwnedList.h"

class ZuSC_WebConfig;

// Drop-down chooser of configurations (kind "zusc_webConfigList"). The QML combo box reports
// each change of its choice; the program answers configChanged by loading that entry.
class ZUQTUI_EXPORT ZuSC_WebConfigList : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> configList READ qml_getConfigList NOTIFY configListChanged)

public:
    ZuSC_WebConfigList();
    explicit ZuSC_WebConfigList(int key);
    ~ZuSC_WebConfigList() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    ZuSC_WebConfig *addConfig(const QString &title, const QString &configName, bool notify);
    // Takes every entry out without a signal; notify_configListChanged() tells QML.
    void clear();
    void notify_configListChanged();
    bool isEmpty() const { return m_configs.isEmpty(); }
    int getConfigCount() const { return m_configs.count(); }
    // The entry at index; null outside the list.
    Q_INVOKABLE ZuSC_WebConfig *getConfig(int index) const;
    // Reports the chosen index; an index outside the list is ignored.
    Q_INVOKABLE void configHasChanged(int index);

    QList<QObject *> qml_getConfigList() const;

signals:
    void configListChanged();
    void configChanged(int index);

private:
    ZuSC_OwnedList<ZuSC_WebConfig> m_configs;
};

#endif
