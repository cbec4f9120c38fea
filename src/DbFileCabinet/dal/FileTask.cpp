/*
 * Builds a task in memory and walks its fields under fixed names and in a fixed order, for
 * whatever looper the caller passes.
 */
#include "FileTask.h"

namespace file_browser {

namespace {

// Stored dates have whole seconds; a task keeps only what its row can hold.
QDateTime nowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Subtracting the millisecond part turns 10:15:30.750 into 10:15:30.000, so tasks made within
    // the same second get equal dates.
    return now.addMSecs(-now.time().msec());
}

} // namespace

FileTask::FileTask()
    : registerDate(nowToTheSecond())
{
}

FileTask::FileTask(const QUuid &fileGuid, FlowKind flowKind, int allWorkload, int curWorkload)
    : keyGuid(QUuid::createUuid())
    , fileGuid(fileGuid)
    , flowKind(flowKind)
    , registerDate(nowToTheSecond())
    , allWorkload(allWorkload)
    , curWorkload(curWorkload)
{
}

FileTask::FileTask(const FileTask &other) = default;
FileTask &FileTask::operator=(const FileTask &other) = default;
FileTask::~FileTask() = default;

void FileTask::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends the walk at the first Visit that returns false; the fields after it are
    // then not visited.
    looper.Visit(QStringLiteral("KeyGuid"), keyGuid)
        && looper.Visit(QStringLiteral("FileGuid"), fileGuid)
        && looper.Visit(QStringLiteral("FlowKind"), flowKind)
        && looper.Visit(QStringLiteral("RegisterDate"), registerDate)
        && looper.Visit(QStringLiteral("AllWorkload"), allWorkload)
        && looper.Visit(QStringLiteral("CurWorkload"), curWorkload);
}

} // namespace file_browser
