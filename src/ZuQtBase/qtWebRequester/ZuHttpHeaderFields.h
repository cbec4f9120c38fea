#pragma once

#include "zuqtbase_global.h"

#include <QList>
#include <QPair>
#include <QString>

// The fields of an HTTP header in the order they were first set; keys compare without regard to
// case.
class ZUQTBASE_EXPORT ZuHttpHeaderFields
{
public:
    // Sets a field; a key already present keeps its place.
    void setValue(const QString &key, const QString &value);
    void addValue(const QString &key, const QString &value);
    bool hasKey(const QString &key) const;
    // The first field of that key, or an empty text.
    QString value(const QString &key) const;
    const QList<QPair<QString, QString>> &values() const;
    void clear();

private:
    QList<QPair<QString, QString>> m_values;
};
