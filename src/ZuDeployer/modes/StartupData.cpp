/*
 * Keeps the commands of a start-up mode as owned pointers: copying clones them and destruction
 * deletes them. Reading and writing XML let the base class handle its part first, then pass the
 * list to the shared child-element helpers.
 */
#include "StartupData.h"

#include "ZuDeployerFactories.h"
#include "ZuICommand.h"
#include "ZuKindXml.h"

namespace zudeployer {

StartupData::StartupData() = default;

StartupData::StartupData(const StartupData &other)
    : ZuFieldsObject(other)
{
    // Copying the bare pointers would make both destructors delete the same commands.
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
    ZuAppendRecordElements(element, QStringLiteral("cmd"), m_commands);
    return true;
}

bool StartupData::FromXml(const QDomElement &element)
{
    ZuFieldsObject::FromXml(element);
    return ZuReadChildElements<CommandKind, ZuICommand>(element, QStringLiteral("CommandKind"), &g_RegisterCommands,
                                                        m_commands);
}

} // namespace zudeployer
