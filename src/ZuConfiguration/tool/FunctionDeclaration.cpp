/*
 * Composes the text of script declarations and slot argument templates. Parameters keep the order
 * in which they were added, and their directions are checked only when DeclarationText runs, so
 * AddParameter accepts one that later throws.
 */
#include "FunctionDeclaration.h"

#include "ZuException.h"

namespace zuconfiguration {

QString FunctionParameter::ParameterText() const
{
    // Tested before the single directions, or a two-way parameter would come out as "_out_".
    if (isOut && isIn)
        return QStringLiteral("_inout_ ") + name;
    if (isOut)
        return QStringLiteral("_out_ ") + name;
    if (isIn)
        return QStringLiteral("_in_ ") + name;
    throw ZuException(QStringLiteral("参数类型错误"));
}

FunctionDeclaration::FunctionDeclaration(const QString &returnType, const QString &name)
    : m_returnType(returnType)
    , m_name(name)
{
}

void FunctionDeclaration::AddParameter(const QString &name, bool isOut, bool isIn)
{
    m_parameters.append(FunctionParameter{name, isOut, isIn});
}

QString FunctionDeclaration::DeclarationText() const
{
    QStringList parameters;
    for (const FunctionParameter &parameter : m_parameters)
        parameters.append(parameter.ParameterText());
    // Without parameters the parentheses stay, as in "void f()".
    return m_returnType + QLatin1Char(' ') + m_name + QLatin1Char('(') + parameters.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

QString SlotArgumentsText(const QStringList &names, int count)
{
    QString text = QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
    // A count of 0 leaves the suffix out, and without names the brackets remain: "[]".
    if (count != 0)
        text += QLatin1Char('(') + QString::number(count) + QLatin1Char(')');
    return text;
}

} // namespace zuconfiguration
