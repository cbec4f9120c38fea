/*
 * Runs and edits the command list inherited from StartupData. Inserting hands a command to the
 * list, which deletes it in the end; removing hands it back to the caller.
 */
#include "ZuAStartup.h"

#include "ZuICommand.h"
#include "ZuICommandUserExecute.h"
#include "ZuKindXml.h"

namespace zudeployer {

namespace {

// A failing start-up command is never retried.
class GiveUpAtOnce : public ZuICommandUserExecute
{
public:
    // True means give up, so the command is not tried again.
    bool OnExecuteFailed(const QString &) const override { return true; }
};

} // namespace

ZuAStartup::ZuAStartup() = default;

ZuAStartup::ZuAStartup(const ZuAStartup &other) = default;

ZuAStartup::~ZuAStartup() = default;

bool ZuAStartup::Execute() const
{
    const GiveUpAtOnce user;
    for (const ZuICommand *command : m_commands) {
        if (!command->Execute(user))
            return false;
    }
    return true;
}

ZuFieldsObject *ZuAStartup::ToFieldsObject() const
{
    // Returns this very object, not a copy, so deleting the result would destroy the mode itself.
    return const_cast<ZuAStartup *>(this);
}

ZuICommand *ZuAStartup::InsertCommand(ZuICommand *command)
{
    if (command)
        m_commands.append(command);
    return command;
}

QList<ZuICommand *> &ZuAStartup::GetCommands()
{
    return m_commands;
}

bool ZuAStartup::RemoveCommand(const ZuICommand *command)
{
    // Compares pointers, so an equal command at another address is not found.
    const int index = m_commands.indexOf(const_cast<ZuICommand *>(command));
    if (index < 0)
        return false;
    m_commands.removeAt(index);
    return true;
}

bool ZuAStartup::DeleteCommand(ZuICommand *command)
{
    // Removal comes first, so a command this list does not hold is not deleted, and no dangling
    // pointer stays behind.
    if (!RemoveCommand(command))
        return false;
    delete command;
    return true;
}

void ZuAStartup::LoopFields(FieldsLooper &looper) const
{
    ZuVisitKindField(looper, QStringLiteral("startupKind"), GetStartupKind());
}

} // namespace zudeployer
