#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// The user's variables, name to value, in ascending name order. In XML they are attributes of
// their element: "VarListSize", then "VarListKey<i>" and "VarListValue<i>" per entry in name
// order. A size read from a file counts at most as many entries as the element has attributes.
class ZUBROWSER_EXPORT ZuBOVarSheet : public QObject, public ZuFieldsObject
{
    Q_OBJECT

public:
    ZuBOVarSheet();
    ~ZuBOVarSheet() override;

    void LoopFields(FieldsLooper &looper) const override;
    bool FromXml(const QDomElement &element) override;

    bool contains(const QString &name) const { return m_vars.contains(name); }
    // The value, or an empty text when there is no such variable.
    QString value(const QString &name) const { return m_vars.value(name); }
    void insert(const QString &name, const QString &value) { m_vars.insert(name, value); }
    int remove(const QString &name) { return m_vars.remove(name); }
    QStringList keys() const { return m_vars.keys(); }
    int count() const { return m_vars.size(); }
    // Replaces the value of an existing variable; other names are ignored.
    void setIfExists(const QString &name, const QString &value);

private:
    QMap<QString, QString> m_vars;
    // While reading an element: its number of attributes, the most entries it can hold.
    int m_readLimit = -1;
};
