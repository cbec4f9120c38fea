/*
 * Holds an IO identifier and a priority, names them to a field visitor, and hands itself to
 * ZuFieldObjXml to be loaded or saved.
 */
#include "ZuATask.h"

#include "ZuFieldObjXml.h"

namespace zuconfiguration {

ZuATask::ZuATask(const ZuIdentify &ioId, PriorityLevel level)
    : m_ioId(ioId)
    , m_priorityLevel(level)
{
}

void ZuATask::LoopFields(FieldsLooper &looper) const
{
    // The && chain stops at the first visit that answers false, so the fields after it are
    // skipped.
    looper.VisitValue(QStringLiteral("TaskKind"), long(GetTaskKind())) && looper.Visit(QStringLiteral("IOId"), m_ioId)
        && looper.Visit(QStringLiteral("PriorityLevel"), m_priorityLevel);
}

ZuITask::PriorityLevel ZuATask::GetPriorityLevel() const
{
    return PriorityLevel(int(m_priorityLevel));
}

ZuIdentify ZuATask::GetIdentify() const
{
    return m_ioId;
}

bool ZuATask::LoadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuATask::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Task"));
}

} // namespace zuconfiguration
