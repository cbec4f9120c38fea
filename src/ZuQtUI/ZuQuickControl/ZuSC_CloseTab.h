#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ZuSC_TabBar;

// One tab of a ZuSC_TabBar. Its QML methods report the user's action to the bar, which signals
// it with the tab's current index; a tab that has left its bar reports nothing.
class ZUQTUI_EXPORT ZuSC_CloseTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tabName READ getTabName WRITE setTabName NOTIFY tabNameChanged)
    Q_PROPERTY(QString tabIcon READ getIcon NOTIFY tabIconChanged)
    Q_PROPERTY(bool isShowClose READ isShowClose WRITE setShowClose NOTIFY showCloseChanged)
    Q_PROPERTY(bool isCurrentTab READ isCurrentTab WRITE setCurrentTab NOTIFY currentTabChanged)

public:
    explicit ZuSC_CloseTab(ZuSC_TabBar *bar);
    ~ZuSC_CloseTab() override;

    QString getTabName() const { return m_tabName; }
    void setTabName(const QString &name);
    // The host name of the tab's page; QML shows its "/favicon.ico".
    QString getIcon() const { return m_tabIcon; }
    void setIcon(const QString &host);
    bool isShowClose() const { return m_showClose; }
    void setShowClose(bool show);
    bool isCurrentTab() const { return m_currentTab; }
    void setCurrentTab(bool current);

    Q_INVOKABLE void qml_Click();
    Q_INVOKABLE void qml_DoubleClick();
    Q_INVOKABLE void qml_ClickClose();
    Q_INVOKABLE void qml_ClickCloseOthers();
    Q_INVOKABLE void qml_ClickCloseLeft();
    Q_INVOKABLE void qml_ClickCloseRight();
    Q_INVOKABLE void qml_ClickFavorite();
    Q_INVOKABLE void qml_ClickCopy();
    Q_INVOKABLE void qml_ClickRefresh();

signals:
    void tabNameChanged();
    void tabIconChanged();
    void showCloseChanged();
    void currentTabChanged();

private:
    QPointer<ZuSC_TabBar> m_bar;
    QString m_tabName;
    QString m_tabIcon;
    bool m_showClose = true;
    bool m_currentTab = false;
};
