#pragma once

#include "zubrowser_global.h"
#include "ZuBRecordList.h"
#include "ZuBUserOptionItem.h"

#include <QList>
#include <QObject>

// The user's own settings and the list of visited pages (oldest first), with the suggestions:
// the visited addresses that contain a text, for QML. Attributes: Translate, Note, Close; list
// "UserOptions". The visit list keeps the MaxVisits most recently added entries; an entry that
// leaves it leaves the suggestions first, and the change is announced before it is deleted.
class ZUBROWSER_EXPORT ZuBUserOption : public QObject, public ZuFieldsObject
{
    Q_OBJECT
    Q_PROPERTY(bool IsTranslate READ isTranslate NOTIFY translateChanged)
    Q_PROPERTY(bool IsNote READ isNote NOTIFY noteChanged)
    Q_PROPERTY(bool IsClose READ isClose NOTIFY closeChanged)
    Q_PROPERTY(QList<QObject *> UserOptionsAccordUrl READ userOptionsAccordUrl NOTIFY userOptionsAccordUrlChanged)

public:
    static constexpr int MaxVisits = 2000;
    static constexpr int MaxSuggestions = 15;

    explicit ZuBUserOption(QObject *parent = nullptr);
    // The three flags and a copy of every visit.
    ZuBUserOption(const ZuBUserOption &other);
    ~ZuBUserOption() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    bool FromXml(const QDomElement &element) override;

    bool isTranslate() const { return m_translate; }
    bool isNote() const { return m_note; }
    bool isClose() const { return m_close; }
    // Each emits its change signal only when the value changes.
    void setNote(bool note);
    void setClose(bool close);

    int visitCount() const { return m_visits.count(); }
    ZuBUserOptionItem *visitAt(int index) const { return m_visits.at(index); }
    // The first visit whose Url is exactly url, or -1.
    int indexOfVisit(const QString &url) const;
    // Appends entry (the option takes ownership), dropping the oldest entries past MaxVisits.
    void appendVisit(ZuBUserOptionItem *entry);
    // One more load of url: counts the entry of url, or appends a new one (title, url, 1).
    void recordVisit(const QString &title, const QString &url);
    const QList<ZuBUserOptionItem *> &visits() const { return m_visits.items(); }

    // Takes over other's flags (translateChanged always, the others on a change) and a copy of
    // its visits; the suggestions are emptied, and that announced, before the old visits go.
    void assignFrom(const ZuBUserOption &other);

    QList<QObject *> userOptionsAccordUrl() const;
    const QList<ZuBUserOptionItem *> &suggestions() const { return m_suggestions; }

    // Sets IsTranslate and emits translateChanged, also when the value stays.
    Q_INVOKABLE void transClick(bool translate);
    // The suggestions become the (at most MaxSuggestions) most recent visits whose address
    // contains text, without regard to case, ordered by where text stands in the address.
    Q_INVOKABLE void setUserOptionsAccordUrl(const QString &text);

signals:
    void translateChanged();
    void noteChanged();
    void closeChanged();
    void userOptionsAccordUrlChanged();

private:
    void dropOldestVisits();
    void clearSuggestions();

    bool m_translate = false;
    bool m_note = false;
    bool m_close = false;
    ZuBRecordList<ZuBUserOptionItem> m_visits;
    QList<ZuBUserOptionItem *> m_suggestions;
};
