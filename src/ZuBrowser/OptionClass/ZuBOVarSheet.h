#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// The user's variables, name to value, in ascending name order. In XML they are attributes of
// their element: "VarListSize", then "VarListKey<i>" and "VarListValue<i>" per entry in name
// order. A size read from a file counts at most as many entries as the element has attributes.
//
// A variable may also hold the text it was read from when that text could not be made its value
// (a protected value whose key is not at hand): the value then reads as empty, and the text is
// kept for writing back until the value is changed.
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
    void insert(const QString &name, const QString &value);
    int remove(const QString &name);
    QStringList keys() const { return m_vars.keys(); }
    int count() const { return m_vars.size(); }
    // Replaces the value of an existing variable; other names are ignored.
    void setIfExists(const QString &name, const QString &value);

    // Keeps stored as the text variable name was read from; its value becomes empty. A change of
    // the value (to anything but empty) or its removal forgets the text. Ignored for a name that
    // is not a variable.
    void keepUnread(const QString &name, const QString &stored);
    // The text kept for name, or an empty text.
    QString unreadText(const QString &name) const { return m_unread.value(name); }

private:
    void valueChanging(const QString &name, const QString &value);

    QMap<QString, QString> m_vars;
    // Variables whose stored text could not be read as their value: name to that text.
    QMap<QString, QString> m_unread;
    // While reading an element: its number of attributes, the most entries it can hold.
    int m_readLimit = -1;
};
