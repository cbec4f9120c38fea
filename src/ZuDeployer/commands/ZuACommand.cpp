/*
 * Compares commands through their field records and repeats a failed attempt for as long as the
 * user object allows. Derived classes put VisitCommandFields at the head of their own field loop
 * and pass their action to ExecuteAttempts.
 */
#include "ZuACommand.h"

#include "ZuICommandUserExecute.h"
#include "ZuKindXml.h"

namespace zudeployer {

ZuACommand::ZuACommand() = default;

ZuACommand::ZuACommand(const ZuACommand &other) = default;

ZuACommand::~ZuACommand() = default;

ZuFieldsObject *ZuACommand::ToFieldsObject() const
{
    return const_cast<ZuACommand *>(this);
}

bool ZuACommand::IsNeedTip() const
{
    return false;
}

QString ZuACommand::GetTipText() const
{
    return QString();
}

bool ZuACommand::IsEqual(const ZuICommand &other) const
{
    if (other.GetCommandKind() != GetCommandKind())
        return false;
    // The key is one of the fields, so two commands built separately with the same text still
    // differ, while a clone stays equal.
    return ToFieldsObject()->DiffrentFields(*other.ToFieldsObject()).isEmpty();
}

void ZuACommand::LoopFields(FieldsLooper &looper) const
{
    VisitCommandFields(looper);
}

bool ZuACommand::VisitCommandFields(FieldsLooper &looper) const
{
    return looper.Visit(QStringLiteral("key"), m_key)
           && ZuVisitKindField(looper, QStringLiteral("CommandKind"), GetCommandKind());
}

bool ZuACommand::ExecuteAttempts(const ZuICommandUserExecute &user, const QString &failure,
                                 const std::function<bool()> &attempt)
{
    for (;;) {
        if (attempt())
            return true;
        // True from the user means giving up; false repeats the attempt at once, with no limit on
        // the count.
        if (user.OnExecuteFailed(failure))
            return false;
    }
}

} // namespace zudeployer
