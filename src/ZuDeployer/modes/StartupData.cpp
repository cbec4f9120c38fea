#include "StartupData.h"

#include "ZuDeployerFactories.h"
#include "ZuICommand.h"
#include "ZuKindXml.h"

namespace zudeployer {

StartupData::StartupData() = default;

StartupData::StartupData(const StartupData &other)
    : ZuFieldsObject(other)
{
    for (const ZuICommand *command : other.m_commands)
        m_commands.append(command->Clone());
}

StartupData::~StartupData()
{
    qDeleteAll(m_commands);
}

bool StartupData::ToXml(QDomElement &element) const
{
    ZuFieldsObject::ToXml(element);
    for (const ZuICommand *command : m_commands)
        ZuAppendRecordElement(element, QStringLiteral("cmd"), *command->ToFieldsObject());
    return true;
}

bool StartupData::FromXml(const QDomElement &element)
{
    ZuFieldsObject::FromXml(element);
    for (QDomElement item = element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        ZuICommand *command =
            ZuCreateFromElement<CommandKind, ZuICommand>(item, QStringLiteral("CommandKind"), &g_RegisterCommands);
        if (!command)
            return false;
        m_commands.append(command);
    }
    return true;
}

} // namespace zudeployer
