/*
 * Runs a stored command line through the attempt loop of ZuACommand, without the name check that
 * file commands make. Text and run-once flag come from the constructor, from UserDefine or from
 * the field loop, and the flag decides whether ZuAConfig may drop the command later.
 */
#include "ZuCommandTextCommand.h"

#include "ZuICommandUserDefine.h"
#include "ZuProgramRunner.h"

#include <QDir>

namespace zudeployer {

ZuCommandTextCommand::ZuCommandTextCommand() = default;

ZuCommandTextCommand::ZuCommandTextCommand(const QString &commandText, bool executeOnce)
    : m_commandText(commandText)
    , m_executeOnce(executeOnce)
{
}

ZuCommandTextCommand::ZuCommandTextCommand(const ZuCommandTextCommand &other) = default;

ZuCommandTextCommand::~ZuCommandTextCommand() = default;

ZuICommand *ZuCommandTextCommand::Clone() const
{
    return new ZuCommandTextCommand(*this);
}

CommandKind ZuCommandTextCommand::GetCommandKind() const
{
    return CommandText;
}

bool ZuCommandTextCommand::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteAttempts(user, m_commandText + QStringLiteral("执行失败！"), [this] {
        // Only Finished ends the loop as a success; every other result goes to the user as a
        // failure.
        return ZuProgramRunner::RunCommandLine(m_commandText, QDir::currentPath()) == ZuProgramRunner::Finished;
    });
}

void ZuCommandTextCommand::UserDefine(const ZuICommandUserDefine &define)
{
    const QPair<bool, QString> text = define.GetTextCommand();
    // The pair carries the run-once flag first and the command line second.
    m_executeOnce = text.first;
    m_commandText = text.second;
}

bool ZuCommandTextCommand::IsExecuteOnce() const
{
    return m_executeOnce;
}

QString ZuCommandTextCommand::GetFileName() const
{
    // With no file name, InsertReplacing in ZuAConfig tells two text commands apart by their text
    // alone.
    return QString();
}

QString ZuCommandTextCommand::GetCommandText() const
{
    return m_commandText;
}

void ZuCommandTextCommand::LoopFields(FieldsLooper &looper) const
{
    VisitCommandFields(looper) && looper.Visit(QStringLiteral("cmdText"), m_commandText)
        && looper.Visit(QStringLiteral("isExecuteOnce"), m_executeOnce);
}

} // namespace zudeployer
