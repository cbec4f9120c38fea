/*
 * Stores variables by name and tracks, beside the values, what the user's file holds for them.
 * FromXml sets a read limit, and LoopFields takes a limit of 0 or more as the sign that it is
 * reading. After loading, keepStored or keepUnread records a variable's file text, and settle
 * updates that record after a save. These records are mutable, so a save can update them on a
 * const sheet. Variables must exist before their texts are kept, since unknown names are ignored
 * or set aside as undeclared.
 */
#include "ZuBOVarSheet.h"

#include "ZuBSecretBox.h"

#include <QDomNamedNodeMap>

ZuBOVarSheet::ZuBOVarSheet() = default;

ZuBOVarSheet::~ZuBOVarSheet() = default;

// One loop serves writing and reading: each field is bound to a local copy that the framework
// either writes out or fills from the file, and the pair offered is then stored back.
void ZuBOVarSheet::LoopFields(FieldsLooper &looper) const
{
    // The framework fills records through their const LoopFields.
    auto *self = const_cast<ZuBOVarSheet *>(this);
    QMap<QString, QString> &vars = self->m_vars;

    int size = m_vars.size();
    if (!looper.Visit(QStringLiteral("VarListSize"), size))
        return;
    // A full list of n entries has 2n + 1 attributes, so the cap cuts no real entry. A size of
    // 1000000 on an element with 5 attributes gives at most 5 rounds.
    if (m_readLimit >= 0)
        size = qMin(size, m_readLimit);

    // The names are copied first because the loop inserts into the same map, which would shift the
    // positions.
    const QStringList names = m_vars.keys();
    for (int i = 0; i < size; ++i) {
        QString name = i < names.size() ? names.at(i) : QString();
        QString value = name.isEmpty() ? QString() : m_vars.value(name);
        const QString index = QString::number(i);
        if (!looper.Visit(QStringLiteral("VarListKey") + index, name)
            || !looper.Visit(QStringLiteral("VarListValue") + index, value))
            return;
        // A value read anew replaces whatever was kept for it.
        if (m_readLimit >= 0) {
            self->m_unread.remove(name);
            m_stored.remove(name);
            m_sealed.remove(name);
        }
        // When writing, this puts back the pair already there. When reading, a repeated name keeps
        // its last value.
        vars.insert(name, value);
    }
}

bool ZuBOVarSheet::FromXml(const QDomElement &element)
{
    // The destructor resets the limit on every way out, an exception included; a limit left set
    // would make the next write drop kept texts.
    struct LimitGuard
    {
        int &limit;
        ~LimitGuard() { limit = -1; }
    } guard{m_readLimit};
    m_readLimit = element.attributes().count();
    return ZuFieldsObject::FromXml(element);
}

void ZuBOVarSheet::insert(const QString &name, const QString &value)
{
    // Just the value changes: the kept text and the unread and sealed marks stay until a save, a
    // new reading or a removal.
    m_vars.insert(name, value);
}

int ZuBOVarSheet::remove(const QString &name)
{
    // All marks go with the variable, so a later one of the same name starts without them. An
    // undeclared text of that name is not touched.
    m_unread.remove(name);
    m_stored.remove(name);
    m_sealed.remove(name);
    return m_vars.remove(name);
}

void ZuBOVarSheet::setIfExists(const QString &name, const QString &value)
{
    const auto it = m_vars.find(name);
    if (it == m_vars.end())
        return;
    it.value() = value;
}

void ZuBOVarSheet::keepUnread(const QString &name, const QString &stored)
{
    const auto it = m_vars.find(name);
    if (it == m_vars.end())
        return;
    it.value().clear();
    m_stored.insert(name, stored);
    m_unread.insert(name);
    noteSealed(name, stored);
}

QString ZuBOVarSheet::placeholderFor(const QString &name) const
{
    return isUnread(name) ? QStringLiteral("已保存，但现在无法读取") : QString();
}

void ZuBOVarSheet::keepStored(const QString &name, const QString &stored) const
{
    if (!m_vars.contains(name))
        return;
    m_stored.insert(name, stored);
    noteSealed(name, stored);
}

void ZuBOVarSheet::settle(const QString &name, const QString &text) const
{
    if (!m_vars.contains(name))
        return;
    // An empty text means the file holds nothing for the variable, so no entry is kept.
    if (text.isEmpty())
        m_stored.remove(name);
    else
        m_stored.insert(name, text);
    m_unread.remove(name);
    noteSealed(name, text);
}

void ZuBOVarSheet::noteSealed(const QString &name, const QString &text) const
{
    // Marks are added here and not taken back: a clear text settled later leaves an earlier mark
    // in place.
    if (ZuBSecretBox::isProtected(text))
        m_sealed.insert(name);
}

void ZuBOVarSheet::keepUndeclared(const QString &name, const QString &text)
{
    // The test is made at the time of the call, so the declared variables must be in the sheet
    // first.
    if (!m_vars.contains(name))
        m_undeclared.insert(name, text);
}

QMap<QString, QString> ZuBOVarSheet::protectedTexts() const
{
    QMap<QString, QString> found;
    // The stored texts come second, so for a name in both maps the variable's own text wins.
    const QMap<QString, QString> *const kept[] = {&m_undeclared, &m_stored};
    for (const QMap<QString, QString> *texts : kept) {
        for (auto it = texts->cbegin(); it != texts->cend(); ++it) {
            if (ZuBSecretBox::isProtected(it.value()))
                found.insert(it.key(), it.value());
        }
    }
    return found;
}

int ZuBOVarSheet::forgetProtectedTexts()
{
    int forgotten = 0;
    // m_sealed is left alone, so wasSealed still answers true for these variables.
    QMap<QString, QString> *const kept[] = {&m_undeclared, &m_stored};
    for (QMap<QString, QString> *texts : kept) {
        for (auto it = texts->begin(); it != texts->end();) {
            if (ZuBSecretBox::isProtected(it.value())) {
                // The key is needed here, so this comes before erase, which invalidates the
                // iterator and returns the next one.
                m_unread.remove(it.key());
                it = texts->erase(it);
                // Texts are counted, not names: a name with a protected text in both maps adds 2.
                ++forgotten;
            } else {
                ++it;
            }
        }
    }
    return forgotten;
}
