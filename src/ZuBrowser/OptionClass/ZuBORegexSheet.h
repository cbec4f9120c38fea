#pragma once

#include "zubrowser_global.h"
#include "ZuBOSheet.h"

// A sheet chosen by a regular expression that the whole page address must match (QRegExp
// syntax, case-sensitive). Attributes: ImagePath, Title, Regex; list "ItemList".
class ZUBROWSER_EXPORT ZuBORegexSheet : public ZuBOSheet
{
    Q_OBJECT

public:
    ZuBORegexSheet();
    ZuBORegexSheet(const QString &imagePath, const QString &title, const QString &regex);
    ~ZuBORegexSheet() override;

    void LoopFields(FieldsLooper &looper) const override;

    QString regex() const { return m_regex; }
    void setAll(const QString &imagePath, const QString &title, const QString &regex);
    // The expression matches the whole of url; an invalid expression matches nothing.
    bool matches(const QString &url) const;

private:
    QString m_regex;
};
