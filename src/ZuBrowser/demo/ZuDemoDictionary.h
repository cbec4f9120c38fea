#pragma once

#include "ServerTranslaterListener.h"

#include <QHash>
#include <QString>

// The demo translation server's listener: a fixed dictionary of whole texts (dictionary.tsv, one
// "source<TAB>translation" per line, "#" lines are comments). Read only after loading, so the
// server's threads may ask it at once; a text it does not hold stays untranslated.
class ZuDemoDictionary : public ServerTranslaterListener
{
public:
    // The entries of the file; false with the reason in error when it cannot be read or holds a
    // line without a tab.
    static bool load(const QString &path, QHash<QString, QString> *entries, QString *error);

    explicit ZuDemoDictionary(QHash<QString, QString> entries);

    bool TranslateWord(const QString &text, QString &translation) override;

private:
    const QHash<QString, QString> m_entries;
};
