#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

// The user's variables, name to value, in ascending name order. In XML they are attributes of
// their element: "VarListSize", then "VarListKey<i>" and "VarListValue<i>" per entry in name
// order. A size read from a file counts at most as many entries as the element has attributes.
//
// A variable whose value was read from a protected text keeps that text, or the text it was last
// saved as: it is what the options file holds for it, kept for a save that cannot protect a new
// value. When the text could not be made the value (its key is not at hand), the variable is
// unread: its value reads as empty and stands for the kept text, until the value is changed.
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

    // Keeps stored as the text variable name was read from and makes it unread: its value becomes
    // empty. A change of the value to anything but empty makes it read again (the text is kept);
    // its removal forgets both. Ignored for a name that is not a variable.
    void keepUnread(const QString &name, const QString &stored);
    bool isUnread(const QString &name) const { return m_unread.contains(name); }
    // What a field bound to name shows while it is empty: for an unread variable, that a value is
    // stored but cannot be read; else nothing.
    QString placeholderFor(const QString &name) const;
    // The text kept for an unread variable, or an empty text.
    QString unreadText(const QString &name) const { return isUnread(name) ? m_stored.value(name) : QString(); }
    // Notes stored as the protected text the value of name was read from or saved as (a save
    // notes what it wrote, so it is const). Ignored for a name that is not a variable.
    void keepStored(const QString &name, const QString &stored) const;
    // The protected text kept for name, or an empty text.
    QString storedText(const QString &name) const { return m_stored.value(name); }

private:
    void valueChanging(const QString &name, const QString &value);

    QMap<QString, QString> m_vars;
    // The protected text each variable was read from or saved as.
    mutable QMap<QString, QString> m_stored;
    // The variables whose protected text could not be read as their value.
    QSet<QString> m_unread;
    // While reading an element: its number of attributes, the most entries it can hold.
    int m_readLimit = -1;
};
