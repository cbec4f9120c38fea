/*
 * Keeps header fields in a list searched from the front, which preserves their order and allows
 * repeated keys.
 */
#include "ZuHttpHeaderFields.h"

void ZuHttpHeaderFields::setValue(const QString &key, const QString &value)
{
    for (QPair<QString, QString> &field : m_values) {
        if (field.first.compare(key, Qt::CaseInsensitive) == 0) {
            // Only the first match changes; later fields of the same key, added by addValue, stay.
            field.second = value;
            return;
        }
    }
    addValue(key, value);
}

void ZuHttpHeaderFields::addValue(const QString &key, const QString &value)
{
    m_values.append(qMakePair(key, value));
}

bool ZuHttpHeaderFields::hasKey(const QString &key) const
{
    for (const QPair<QString, QString> &field : m_values) {
        if (field.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ZuHttpHeaderFields::value(const QString &key) const
{
    for (const QPair<QString, QString> &field : m_values) {
        if (field.first.compare(key, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    // A field with an empty value looks the same to most callers, so use hasKey to test for
    // presence.
    return QString();
}

const QList<QPair<QString, QString>> &ZuHttpHeaderFields::values() const
{
    return m_values;
}

void ZuHttpHeaderFields::clear()
{
    m_values.clear();
}
