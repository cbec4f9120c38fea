#include "ZuBUserOption.h"

#include <QRegularExpression>

#include <utility>

ZuBUserOption::ZuBUserOption(QObject *parent)
    : QObject(parent)
{
}

ZuBUserOption::ZuBUserOption(const ZuBUserOption &other)
    : QObject()
    , ZuFieldsObject(other)
    , m_translate(other.m_translate)
    , m_note(other.m_note)
    , m_close(other.m_close)
{
    for (const ZuBUserOptionItem *visit : other.visits())
        m_visits.append(new ZuBUserOptionItem(*visit));
}

ZuBUserOption::~ZuBUserOption()
{
    m_suggestions.clear();
}

void ZuBUserOption::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("Translate"), m_translate) && looper.Visit(QStringLiteral("Note"), m_note)
        && looper.Visit(QStringLiteral("Close"), m_close);
}

void ZuBUserOption::LoopObjectArrays(ArrayLooper fn) const
{
    auto proxy = m_visits.proxy();
    fn(QStringLiteral("UserOptions"), proxy, ZuNewItemCreator<ZuBUserOptionItem>());
}

bool ZuBUserOption::FromXml(const QDomElement &element)
{
    const bool ok = ZuFieldsObject::FromXml(element);
    dropOldestVisits();
    return ok;
}

void ZuBUserOption::setNote(bool note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

void ZuBUserOption::setClose(bool close)
{
    if (m_close == close)
        return;
    m_close = close;
    emit closeChanged();
}

void ZuBUserOption::transClick(bool translate)
{
    m_translate = translate;
    emit translateChanged();
}

int ZuBUserOption::indexOfVisit(const QString &url) const
{
    for (int i = 0; i < m_visits.count(); ++i) {
        if (m_visits.at(i)->url() == url)
            return i;
    }
    return -1;
}

void ZuBUserOption::appendVisit(ZuBUserOptionItem *entry)
{
    m_visits.append(entry);
    dropOldestVisits();
}

void ZuBUserOption::recordVisit(const QString &title, const QString &url)
{
    if (ZuBUserOptionItem *entry = m_visits.at(indexOfVisit(url)))
        entry->countVisit();
    else
        appendVisit(new ZuBUserOptionItem(title, url, 1));
}

void ZuBUserOption::dropOldestVisits()
{
    const int excess = m_visits.count() - MaxVisits;
    if (excess <= 0)
        return;
    QList<ZuBUserOptionItem *> dropped;
    for (int i = 0; i < excess; ++i)
        dropped.append(m_visits.takeAt(0));
    bool suggested = false;
    for (ZuBUserOptionItem *entry : dropped)
        suggested = m_suggestions.removeAll(entry) > 0 || suggested;
    if (suggested)
        emit userOptionsAccordUrlChanged();
    qDeleteAll(dropped);
}

void ZuBUserOption::clearSuggestions()
{
    if (m_suggestions.isEmpty())
        return;
    m_suggestions.clear();
    emit userOptionsAccordUrlChanged();
}

void ZuBUserOption::assignFrom(const ZuBUserOption &other)
{
    if (&other == this)
        return;
    m_translate = other.m_translate;
    emit translateChanged();
    setNote(other.m_note);
    setClose(other.m_close);

    clearSuggestions();
    m_visits.clear();
    for (const ZuBUserOptionItem *visit : other.visits())
        m_visits.append(new ZuBUserOptionItem(*visit));
    dropOldestVisits();
}

QList<QObject *> ZuBUserOption::userOptionsAccordUrl() const
{
    QList<QObject *> objects;
    objects.reserve(m_suggestions.size());
    for (ZuBUserOptionItem *entry : m_suggestions)
        objects.append(entry);
    return objects;
}

void ZuBUserOption::setUserOptionsAccordUrl(const QString &text)
{
    m_suggestions.clear();
    for (int i = m_visits.count() - 1; i >= 0 && m_suggestions.size() < MaxSuggestions; --i) {
        ZuBUserOptionItem *entry = m_visits.at(i);
        if (entry->url().contains(text, Qt::CaseInsensitive))
            m_suggestions.append(entry);
    }

    // Keys: where text stands in the first piece of the address that holds it, and which piece
    // that is; pieces are cut at every run of characters other than letters, digits and "_".
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}_]+"));
    QList<std::pair<int, int>> keys;
    keys.reserve(m_suggestions.size());
    for (const ZuBUserOptionItem *entry : qAsConst(m_suggestions)) {
        const QStringList pieces = entry->url().split(separators, Qt::KeepEmptyParts);
        std::pair<int, int> key(0, 0);
        for (int p = 0; p < pieces.size(); ++p) {
            const int at = pieces.at(p).indexOf(text, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                key = {at, p};
                break;
            }
        }
        keys.append(key);
    }

    // An exchange sort, which fixes where entries with equal keys end up.
    for (int c = 0; c + 1 < m_suggestions.size(); ++c) {
        for (int i = c + 1; i < m_suggestions.size(); ++i) {
            if (keys.at(c) > keys.at(i)) {
                m_suggestions.swapItemsAt(c, i);
                keys.swapItemsAt(c, i);
            }
        }
    }
    emit userOptionsAccordUrlChanged();
}
