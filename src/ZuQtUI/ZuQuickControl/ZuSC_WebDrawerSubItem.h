/*
 * Declares the data of one site entry and the two ways a click gets back to C++. The properties
 * have no WRITE, so QML can only read them and the program fills the entry through the setters. In
 * the other direction QML calls the invokable methods, whose signals pass the entry itself, so a
 * receiver needs no lookup.
 */
#pragma once

#include "zuqtui_global.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QUuid>

// One site entry of a drawer: title, description and address. QML reports a click on the
// entry (clicked) and on its delete mark (btnClicked).
class ZUQTUI_EXPORT ZuSC_WebDrawerSubItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString webTitle READ getWebTitle NOTIFY webTitleChanged)
    Q_PROPERTY(QString webDescription READ getWebDescription NOTIFY webDescriptionChanged)
    Q_PROPERTY(QString webUrl READ getWebUrl NOTIFY webUrlChanged)
    Q_PROPERTY(bool userAdd READ isUserAdd NOTIFY userAddChanged)
    Q_PROPERTY(QIcon icon READ getIcon NOTIFY iconChanged)

public:
    ZuSC_WebDrawerSubItem();
    ~ZuSC_WebDrawerSubItem() override;

    QString getWebTitle() const { return m_webTitle; }
    void setWebTitle(const QString &title);
    QString getWebDescription() const { return m_webDescription; }
    void setWebDescription(const QString &description);
    QString getWebUrl() const { return m_webUrl; }
    void setWebUrl(const QString &url);
    bool isUserAdd() const { return m_userAdd; }
    // Unlike the drawer's setter of the same name, this one is tied to userAddChanged().
    void setUserAdd(bool userAdd);
    QIcon getIcon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    QUuid getID() const { return m_id; }
    // The id has neither property nor signal, so QML does not see it or learn of a change.
    void setID(const QUuid &id);

    Q_INVOKABLE void qml_Clicked();
    Q_INVOKABLE void qml_BtnClicked();

signals:
    void webTitleChanged();
    void webDescriptionChanged();
    void webUrlChanged();
    void userAddChanged();
    void iconChanged();
    void clicked(ZuSC_WebDrawerSubItem *item);
    void btnClicked(ZuSC_WebDrawerSubItem *item);

private:
    QString m_webTitle;
    QString m_webDescription;
    QString m_webUrl;
    bool m_userAdd = false;
    QIcon m_icon;
    // Null until setID() is called.
    QUuid m_id;
};
