/*
 * Manages the lifetime of everything a configuration owns through raw pointers: copying clones it,
 * clearing destroys it and TakeContentOf moves it. Each object has one owning record at a time, so
 * a move empties the source. The field loop covers the five plain fields and leaves the owned
 * objects to other code.
 */
#include "ConfigData.h"

#include "ZuICommand.h"
#include "ZuIFile.h"
#include "ZuIFileTransfer.h"
#include "ZuIStartup.h"
#include "ZuIUpdate.h"

namespace zudeployer {

namespace {

// Keeps the order of items, and the caller owns the clones.
template <typename T>
QList<T *> CloneAll(const QList<T *> &items)
{
    QList<T *> clones;
    for (const T *item : items)
        clones.append(item->Clone());
    return clones;
}

template <typename T>
T *CloneOrNull(const T *item)
{
    return item ? item->Clone() : nullptr;
}

// A null theirs leaves mine in place, so a source that lacks a mode does not erase the one here.
template <typename T>
void Adopt(T *&mine, T *&theirs)
{
    if (!theirs)
        return;
    delete mine;
    mine = theirs;
    // Without this the destructor of the source would delete the object a second time.
    theirs = nullptr;
}

} // namespace

ConfigData::ConfigData() = default;

ConfigData::ConfigData(const ConfigData &other)
    : ZuFieldsObject(other)
    , configVersion(other.configVersion)
    , webConfigKind(other.webConfigKind)
    , pauseUpdate(other.pauseUpdate)
    , showAdvantage(other.showAdvantage)
    , projectName(other.projectName)
    , startup(CloneOrNull(other.startup))
    , update(CloneOrNull(other.update))
    , transfer(CloneOrNull(other.transfer))
    , beforeCommands(CloneAll(other.beforeCommands))
    , afterCommands(CloneAll(other.afterCommands))
    , files(CloneAll(other.files))
{
}

ConfigData::~ConfigData()
{
    ClearContent();
}

void ConfigData::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("configversion"), configVersion)
        && looper.Visit(QStringLiteral("webConfigKind"), webConfigKind)
        && looper.Visit(QStringLiteral("pauseUpdate"), pauseUpdate)
        && looper.Visit(QStringLiteral("showAdvantage"), showAdvantage)
        && looper.Visit(QStringLiteral("projectname"), projectName);
}

// Leaves configVersion, webConfigKind and showAdvantage as they are.
void ConfigData::ClearContent()
{
    delete startup;
    // Nulling each pointer lets the record be filled again and keeps the destructor from deleting
    // twice.
    startup = nullptr;
    delete update;
    update = nullptr;
    delete transfer;
    transfer = nullptr;
    qDeleteAll(beforeCommands);
    // qDeleteAll destroys the items but leaves their pointers in the list.
    beforeCommands.clear();
    qDeleteAll(afterCommands);
    afterCommands.clear();
    qDeleteAll(files);
    files.clear();
    projectName.clear();
    pauseUpdate = false;
}

void ConfigData::TakeContentOf(ConfigData &other)
{
    Adopt(startup, other.startup);
    Adopt(update, other.update);
    Adopt(transfer, other.transfer);
    beforeCommands += other.beforeCommands;
    // The pointers now belong to this record, so the source forgets them without deleting.
    other.beforeCommands.clear();
    afterCommands += other.afterCommands;
    other.afterCommands.clear();
    files += other.files;
    other.files.clear();
}

} // namespace zudeployer
