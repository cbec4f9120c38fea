#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QObject>
#include <QUuid>

// One entry of the favourite-site tree: a group (ParentID null) or a site inside a group.
// Attributes: Title, Script, Url, IsShowDiscript, IsShowUrl, Id, ParentID, IsUserCreat.
class ZUBROWSER_EXPORT ZuBOWebItem : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOWebItem();
    ZuBOWebItem(const QString &url, const QString &title);
    ZuBOWebItem(const QString &url, const QString &title, const QString &description, bool showDescription,
                bool showUrl);
    // A site the user adds to group: both show flags set, user-made.
    ZuBOWebItem(const QString &title, const QString &url, const QUuid &group);
    // A group the user makes, with the given identity.
    ZuBOWebItem(const QString &title, const QUuid &id);
    // Every field, the identity included.
    ZuBOWebItem(const ZuBOWebItem &other);
    ~ZuBOWebItem() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString title() const { return m_title; }
    QString script() const { return m_script; }
    QString url() const { return m_url; }
    bool isShowDiscript() const { return m_isShowDiscript; }
    bool isShowUrl() const { return m_isShowUrl; }
    QUuid id() const { return m_id; }
    QUuid parentID() const { return m_parentID; }
    bool isUserCreat() const { return m_isUserCreat; }
    bool isRoot() const { return m_parentID.isNull(); }

    void setTitle(const QString &title) { m_title = title; }
    void setParentID(const QUuid &id) { m_parentID = id; }
    void setAll(const QString &title, const QString &url, const QString &description, bool showDescription,
                bool showUrl);

private:
    QString m_title;
    QString m_script;
    QString m_url;
    bool m_isShowDiscript = false;
    bool m_isShowUrl = false;
    QUuid m_id = QUuid::createUuid();
    QUuid m_parentID;
    bool m_isUserCreat = false;
};
