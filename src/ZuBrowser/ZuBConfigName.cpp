#include "ZuBConfigName.h"

#include <QRegularExpression>

bool isPlainConfigName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+\\.xml")));
    return pattern.match(name).hasMatch();
}
