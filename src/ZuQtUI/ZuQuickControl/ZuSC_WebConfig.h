/*
 * Declares an entry that offers its title to QML as a bindable property and its configuration name
 * through a method call only.
 */
#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QObject>
#include <QString>

// One entry of a ZuSC_WebConfigList: the title shown and the name of the configuration.
class ZUQTUI_EXPORT ZuSC_WebConfig : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ getTitleName NOTIFY titleChanged)

public:
    ZuSC_WebConfig();
    ~ZuSC_WebConfig() override;

    QString getTitleName() const { return m_title; }
    void setTitleName(const QString &title);
    // Has neither property nor signal: QML sees a later change only when it calls
    // qml_getConfigName() again.
    QString getConfigName() const { return m_configName; }
    void setConfigName(const QString &configName);

    // A binding that calls this does not follow title changes; one that reads the title property
    // does.
    Q_INVOKABLE QString qml_getTitleName() const { return m_title; }
    Q_INVOKABLE QString qml_getConfigName() const { return m_configName; }

signals:
    void titleChanged();

private:
    QString m_title;
    QString m_configName;
};

#endif
