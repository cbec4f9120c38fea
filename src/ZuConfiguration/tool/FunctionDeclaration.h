#pragma once

#include "zuconfiguration_global.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zuconfiguration {

// One parameter of a script function declaration.
struct ZUCONFIGURATION_EXPORT FunctionParameter
{
    QString name;
    bool isOut = false;
    bool isIn = false;

    // "_inout_ name", "_out_ name" or "_in_ name"; throws ZuException "参数类型错误" for a parameter
    // with neither direction.
    QString ParameterText() const;
};

// Builds the declaration line an editor shows for a script, such as
// "void .dev1_BuildPackage(_out_ Package, _out_ temp)".
class ZUCONFIGURATION_EXPORT FunctionDeclaration
{
public:
    FunctionDeclaration(const QString &returnType, const QString &name);

    void AddParameter(const QString &name, bool isOut, bool isIn);
    // The return type, a blank, the name and the parameters in parentheses, separated by ", ".
    QString DeclarationText() const;

private:
    QString m_returnType;
    QString m_name;
    QList<FunctionParameter> m_parameters;
};

// The argument template of an IO for slot scripts: "[a, b]", and "[a, b](3)" for a count of 3.
ZUCONFIGURATION_EXPORT QString SlotArgumentsText(const QStringList &names, int count);

} // namespace zuconfiguration
