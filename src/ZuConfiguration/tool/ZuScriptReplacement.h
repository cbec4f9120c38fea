#pragma once

#include "zuconfiguration_global.h"

#include <QString>
#include <QVector>

namespace zuconfiguration {

// The text String.prototype.replace puts in place of one match when it is given a text: "$$"
// stands for "$", "$&" for the match, "$`" for the source before it, "$'" for the source after
// it, and with a regular expression "$1" to "$99" for a capture (two digits when the expression
// has that many groups, else one; a group that took no part stands for nothing). Any other "$" is
// itself. The rules are those of the engine's own replace, which the guarded replace keeps.
class ZUCONFIGURATION_EXPORT ZuScriptReplacement
{
public:
    struct Match
    {
        QString text;
        int offset = 0;
        // The groups of the regular expression, a null text for one that took no part; empty
        // for a text pattern, which has no "$1".
        QVector<QString> captures;
        bool regExp = false;
    };

    explicit ZuScriptReplacement(const QString &replacement);

    // Whether the text names the source before or after the match ("$`", "$'").
    bool NeedsSource() const;
    // The replacement for match in source (source is read only for "$`" and "$'").
    QString Expand(const Match &match, const QString &source) const;

private:
    const QString m_replacement;
};

} // namespace zuconfiguration
