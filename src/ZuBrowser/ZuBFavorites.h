#pragma once

#include "zubrowser_global.h"

#include <QObject>
#include <QUuid>

// One folder offered by the favourites window: its name (QML property "title") and identity.
// Registered for QML as "ZuBFavorites" in "com.zusc" 1.0 by the favourites window.
class ZUBROWSER_EXPORT ZuBFavorites : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    explicit ZuBFavorites(QObject *parent = nullptr);
    ZuBFavorites(const QString &title, const QUuid &id, QObject *parent = nullptr);
    ~ZuBFavorites() override;

    QString title() const { return m_title; }
    QUuid id() const { return m_id; }
    // Emits titleChanged only when the title changes (case-sensitive).
    void setTitle(const QString &title);

signals:
    void titleChanged();

private:
    QString m_title;
    QUuid m_id;
};
