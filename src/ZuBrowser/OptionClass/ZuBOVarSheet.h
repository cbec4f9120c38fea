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
// Each variable keeps the text the user's file holds for it, as read or last saved (a protected
// text, or an older file's clear value): it is written again when a new value cannot be
// protected. When that text could not be made the value (its key is not at hand), the variable
// is unread: its value reads as empty and stands for the kept text, and it stays unread, whatever
// value it is given meanwhile, until a save writes something else for it.
//
// A variable the user's file holds sealed (a protected text was kept for it, as read or saved)
// stays noted as sealed for the run, also when a give-up forgets its text, so that it stays a
// secret whatever the options now mark.
//
// Variables of the user's file that the options do not declare are kept aside as the file held
// them: not among the variables (nothing shows or uses them), but written back by every save, so
// that they come back when the options declare them again.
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
    // empty. It stays unread until a save writes another text for it (settle); its removal
    // forgets both. Ignored for a name that is not a variable.
    void keepUnread(const QString &name, const QString &stored);
    bool isUnread(const QString &name) const { return m_unread.contains(name); }
    // What a field bound to name shows while it is empty: for an unread variable, that a value is
    // stored but cannot be read; else nothing.
    QString placeholderFor(const QString &name) const;
    // The text kept for an unread variable, or an empty text.
    QString unreadText(const QString &name) const { return isUnread(name) ? m_stored.value(name) : QString(); }
    // Notes stored as the text the user's file holds for name, as its value was read from it (a
    // save notes what it wrote, so it is const). Ignored for a name that is not a variable.
    void keepStored(const QString &name, const QString &stored) const;
    // The text kept for name, or an empty text.
    QString storedText(const QString &name) const { return m_stored.value(name); }
    // A save wrote text for name in place of what was kept: it is now what the file holds, and the
    // variable is read.
    void settle(const QString &name, const QString &text) const;
    // The user's file held or holds a protected text for variable name (noted by keepUnread,
    // keepStored and settle; forgotten only with the variable, or when it is read anew).
    bool wasSealed(const QString &name) const { return m_sealed.contains(name); }

    // Keeps text, as the user's file held it, for a variable the options do not declare.
    void keepUndeclared(const QString &name, const QString &text);
    const QMap<QString, QString> &undeclared() const { return m_undeclared; }

    // The protected texts the user's file holds, as far as this sheet knows (kept for variables
    // and for undeclared ones), name to text.
    QMap<QString, QString> protectedTexts() const;
    // Forgets every protected text kept (the variables that stood for one are read and keep their
    // values, empty for the unread ones); the number forgotten.
    int forgetProtectedTexts();

private:
    void noteSealed(const QString &name, const QString &text) const;

    QMap<QString, QString> m_vars;
    // The text the user's file holds for each variable, as read or saved.
    mutable QMap<QString, QString> m_stored;
    // The variables whose kept text could not be read as their value.
    mutable QSet<QString> m_unread;
    // The variables for which a protected text was kept.
    mutable QSet<QString> m_sealed;
    // What the user's file held for variables that are not declared.
    QMap<QString, QString> m_undeclared;
    // While reading an element: its number of attributes, the most entries it can hold.
    int m_readLimit = -1;
};
