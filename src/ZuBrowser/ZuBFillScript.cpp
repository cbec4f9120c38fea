/*
 * Builds the JavaScript that carries out one sheet command on a page. The command goes through
 * check first; build repeats that check itself and returns an empty text on refusal, while
 * describe turns the same result into a message. Nothing is kept between calls, so each result
 * depends on the arguments alone.
 */
#include "ZuBFillScript.h"
#include "ZuBOSheetItem.h"
#include "ZuBOSheetItemCmd.h"

#include "ZuJsString.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString literal(const QString &text)
{
    return zuqtbase::jsStringLiteral(text);
}

} // namespace

bool ZuBFillScript::isPropertyNameAllowed(const QString &name)
{
    // The anchored pattern must match the whole name, so "a.b" or "a b" is refused; build writes
    // the name into the script without quotes and relies on this.
    static const QRegularExpression identifier(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]*")));
    return identifier.match(name).hasMatch() && name != QLatin1String("innerHTML")
        && name != QLatin1String("outerHTML");
}

ZuBFillScript::Check ZuBFillScript::check(long kind, const ZuBOSheetItemCmd &cmd)
{
    // A colon anywhere is enough, and it guarantees that build's split gives at least two parts.
    if (!cmd.tagID().contains(QLatin1Char(':')))
        return NoSelector;
    if (kind != ZuBOSheetItem::KindRadio && !isPropertyNameAllowed(cmd.propertyName()))
        return BadPropertyName;
    return Usable;
}

QString ZuBFillScript::describe(Check check)
{
    switch (check) {
    case NoSelector:
        return QStringLiteral("标签应写作“选择器:名称”，如“id:name”");
    case BadPropertyName:
        return QStringLiteral("属性名应为元素自身的一个属性，如“value”，且不能是“innerHTML”或“outerHTML”");
    case Usable:
        break;
    }
    return QString();
}

QString ZuBFillScript::build(long kind, const ZuBOSheetItemCmd &cmd, const QString &value)
{
    if (check(kind, cmd) != Usable)
        return QString();
    // Only the first two parts are used: "id:a:b" gives selector "id" and target "a".
    const QStringList parts = cmd.tagID().split(QLatin1Char(':'));
    const QString selector = parts.at(0);
    const QString target = parts.at(1);
    if (kind == ZuBOSheetItem::KindRadio) {
        return QStringLiteral("var objs = document.getElementsByName('") + literal(target) + QStringLiteral("');\n")
            + QStringLiteral("for (var i=0; i<objs.length; i++) {\n")
            + QStringLiteral("if(objs[i].value == '") + literal(value) + QStringLiteral("'){\n")
            + QStringLiteral("objs[i].checked=true;\nbreak;}\n}");
    }
    // With tag "id:user", property "value" and text "x" the finished script reads
    // document.getElementById('user').value = 'x';
    QString script = selector == QLatin1String("id")
        ? QStringLiteral("document.getElementById('") + literal(target) + QStringLiteral("').")
        : QStringLiteral("document.getElementsByName('") + literal(target) + QStringLiteral("')[0].");
    const QString text = cmd.isUseSheetValue() ? value : cmd.propertyValue();
    script += cmd.propertyName() + QStringLiteral(" = '") + literal(text) + QStringLiteral("';");
    return script;
}
