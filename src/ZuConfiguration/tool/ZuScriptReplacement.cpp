/*
 * Expands the "$" references of a replacement text, one match at a time. Expand goes from "$" to
 * "$", writes out the literal stretch before each reference it knows and then what that stands
 * for; an unknown one stays in r and goes out with the next stretch.
 */
#include "ZuScriptReplacement.h"

namespace zuconfiguration {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

ZuScriptReplacement::ZuScriptReplacement(const QString &replacement)
    : m_replacement(replacement)
{
}

// May be true without need: "$$`" contains "$`", though Expand reads it as "$$" and a plain "`".
// It is not false when Expand would read source.
bool ZuScriptReplacement::NeedsSource() const
{
    return m_replacement.contains(QLatin1String("$`")) || m_replacement.contains(QLatin1String("$'"));
}

QString ZuScriptReplacement::Expand(const Match &match, const QString &source) const
{
    const QString &r = m_replacement;
    int dollar = r.indexOf(QLatin1Char('$'));
    if (dollar < 0)
        return r;
    QString expanded;
    expanded.reserve(r.size() + match.text.size());
    int copied = 0; // r is written out up to here
    static const QString dollarSign = QStringLiteral("$");
    for (; dollar >= 0 && dollar + 1 < r.size(); dollar = r.indexOf(QLatin1Char('$'), dollar + 1)) {
        const QChar ref = r.at(dollar + 1);
        // What the reference stands for, read in place (the text around a match may be long).
        QStringRef part;
        int end = dollar + 2; // what the reference takes of r
        if (ref == QLatin1Char('$')) {
            part = QStringRef(&dollarSign);
        } else if (ref == QLatin1Char('&')) {
            part = QStringRef(&match.text);
        } else if (ref == QLatin1Char('`')) {
            part = source.leftRef(match.offset);
        } else if (ref == QLatin1Char('\'')) {
            part = source.midRef(match.offset + match.text.size());
        } else if (match.regExp && isDigit(ref)) {
            const int groups = match.captures.size();
            int index = ref.digitValue();
            if (index > groups)
                continue;
            if (end < r.size() && isDigit(r.at(end))) {
                // With 3 groups "$12" is capture 1 and a literal "2"; with 12 groups it is capture
                // 12. "$01" is capture 1, while "$0" and "$00" stay as written.
                const int twoDigits = index * 10 + r.at(end).digitValue();
                if (twoDigits <= groups) {
                    index = twoDigits;
                    ++end;
                }
            }
            if (index == 0)
                continue;
            part = QStringRef(&match.captures.at(index - 1));
        } else {
            continue;
        }
        expanded += r.midRef(copied, dollar - copied);
        expanded += part;
        copied = end;
        // The next search starts at end, so the second "$" of "$$1" opens no reference and the
        // result is "$1".
        dollar = end - 1;
    }
    expanded += r.midRef(copied);
    return expanded;
}

} // namespace zuconfiguration
