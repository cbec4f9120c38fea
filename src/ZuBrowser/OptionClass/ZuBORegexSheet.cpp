/*
 * Adds an expression to the sheet's picture and title, offers it to loopers after them, and tests
 * page addresses against it.
 */
#include "ZuBORegexSheet.h"

#include <QRegExp>

ZuBORegexSheet::ZuBORegexSheet() = default;

ZuBORegexSheet::ZuBORegexSheet(const QString &imagePath, const QString &title, const QString &regex)
    : ZuBOSheet(imagePath, title)
    , m_regex(regex)
{
}

ZuBORegexSheet::~ZuBORegexSheet() = default;

void ZuBORegexSheet::LoopFields(FieldsLooper &looper) const
{
    visitSheetFields(looper) && looper.Visit(QStringLiteral("Regex"), m_regex);
}

void ZuBORegexSheet::setAll(const QString &imagePath, const QString &title, const QString &regex)
{
    setSheetFields(imagePath, title);
    m_regex = regex;
}

bool ZuBORegexSheet::matches(const QString &url) const
{
    QRegExp expression(m_regex, Qt::CaseSensitive, QRegExp::RegExp);
    // With the expression "a.c", "abc" matches but "xabc" does not, because exactMatch allows
    // nothing before or after.
    return expression.isValid() && expression.exactMatch(url);
}
