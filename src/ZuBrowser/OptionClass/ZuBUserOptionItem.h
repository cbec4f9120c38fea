#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QObject>

// One visited page: its title when first counted, its full address (the key) and how often it
// was loaded. Attributes: Title, Url, Visits.
class ZUBROWSER_EXPORT ZuBUserOptionItem : public QObject, public ZuFieldsObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY urlChanged)

public:
    static constexpr int MaxVisits = 100000000;

    ZuBUserOptionItem();
    ZuBUserOptionItem(const QString &title, const QString &url, int visits);
    ZuBUserOptionItem(const ZuBUserOptionItem &other);
    ~ZuBUserOptionItem() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString title() const { return m_title; }
    QString url() const { return m_url; }
    int visits() const { return m_visits; }
    // The host of the address, fully decoded; empty without a host.
    QString iconUrl() const;

    // A negative count becomes 0; then the count grows by one up to MaxVisits.
    void countVisit();

signals:
    void titleChanged();
    void urlChanged();

private:
    QString m_title;
    QString m_url;
    int m_visits = 0;
};
