/*
 * Holds one configuration's content and works out what remains to be done against another
 * configuration. The download queries compare leaf files with the other's files, and the command
 * queries drop run-once commands that the other already holds. Their results point into this
 * configuration's own objects, so they are valid only while it keeps them. Inserting or removing
 * files and commands sets a modified flag, which the next store turns into one step of the version
 * number.
 */
#include "ZuAConfig.h"

#include "ZuICommand.h"
#include "ZuIFile.h"
#include "ZuIFileTransfer.h"
#include "ZuIStartup.h"
#include "ZuIUpdate.h"

#include <algorithm>

namespace zudeployer {

namespace {

// Takes ownership of replacement and destroys the object it displaces. A null leaves the current
// object in place and returns null, so a mode cannot be cleared this way; passing the object
// already held changes nothing.
template <typename T>
T *Replace(T *&current, T *replacement)
{
    if (!replacement)
        return nullptr;
    if (current != replacement) {
        delete current;
        current = replacement;
    }
    return replacement;
}

} // namespace

ZuAConfig::ZuAConfig() = default;

// Copies the modified flag too, so a copy of a changed configuration also raises its version when
// stored.
ZuAConfig::ZuAConfig(const ZuAConfig &other)
    : ZuIConfig(other)
    , m_data(other.m_data)
    , m_modified(other.m_modified)
{
}

ZuAConfig::~ZuAConfig() = default;

const ZuIFile *ZuAConfig::MatchFile(const ZuIFile &file) const
{
    for (const ZuIFile *own : m_data.files) {
        if (const ZuIFile *found = own->MatchFile(file))
            return found;
    }
    return nullptr;
}

ZuIFile *ZuAConfig::FindFileByName(const QString &name)
{
    for (const ZuIFile *own : qAsConst(m_data.files)) {
        if (ZuIFile *found = own->FindFileByName(name))
            return found;
    }
    return nullptr;
}

const ZuIFile *ZuAConfig::FindFileByName(const QString &name) const
{
    // The search itself changes nothing, so the const form can borrow the other one.
    return const_cast<ZuAConfig *>(this)->FindFileByName(name);
}

// Collects the leaves of each top-level file that the other configuration does not match, or
// matches with a file that IsNeedDownload finds different enough to fetch.
QList<ZuIFile *> ZuAConfig::GetFinalLeafDownloadFiles(const ZuIConfig &other)
{
    QList<ZuIFile *> result;
    for (ZuIFile *top : qAsConst(m_data.files)) {
        const QList<ZuIFile *> leaves = top->GetLeafFiles();
        for (ZuIFile *leaf : leaves) {
            const ZuIFile *match = other.MatchFile(*leaf);
            // The null test must come first, as the right side dereferences match.
            if (!match || leaf->IsNeedDownload(*match))
                result.append(leaf);
        }
    }
    return result;
}

// Gives the top-level files that contain at least one leaf to download, in list order.
QList<ZuIFile *> ZuAConfig::GetFinalDownloadFiles(const ZuIConfig &other)
{
    const QList<ZuIFile *> leaves = GetFinalLeafDownloadFiles(other);
    QList<ZuIFile *> result;
    for (ZuIFile *top : qAsConst(m_data.files)) {
        for (const ZuIFile *leaf : leaves) {
            if (top->MatchFile(*leaf)) {
                result.append(top);
                // One needed leaf is enough: a top-level file with three such leaves is listed
                // once.
                break;
            }
        }
    }
    return result;
}

QList<ZuICommand *> ZuAConfig::GetFinalBeforeCommands(const ZuIConfig &other)
{
    return FinalCommands(m_data.beforeCommands, other.GetBeforeCommands());
}

QList<ZuICommand *> ZuAConfig::GetFinalAfterCommands(const ZuIConfig &other)
{
    return FinalCommands(m_data.afterCommands, other.GetAfterCommands());
}

// Filters mine, keeping its order. A run-once command is dropped when theirs has an equal one;
// other commands stay.
QList<ZuICommand *> ZuAConfig::FinalCommands(const QList<ZuICommand *> &mine, const QList<ZuICommand *> &theirs)
{
    QList<ZuICommand *> result;
    for (ZuICommand *command : mine) {
        const bool ranBefore = command->IsExecuteOnce()
                               && std::any_of(theirs.begin(), theirs.end(), [command](const ZuICommand *done) {
                                      // IsEqual covers the key, so a run-once command with the
                                      // same text but a new key is kept and runs.
                                      return done->IsEqual(*command);
                                  });
        if (!ranBefore)
            result.append(command);
    }
    return result;
}

long ZuAConfig::GetConfigVersion() const
{
    return m_data.configVersion;
}

const QList<ZuICommand *> &ZuAConfig::GetBeforeCommands() const
{
    return m_data.beforeCommands;
}

const QList<ZuICommand *> &ZuAConfig::GetAfterCommands() const
{
    return m_data.afterCommands;
}

const QList<ZuIFile *> &ZuAConfig::GetDownloadFiles() const
{
    return m_data.files;
}

// Asks only the leaves still to be downloaded, so a file that is up to date adds no commands. The
// results are shared pointers, unlike the borrowed ones of the other queries.
QList<QSharedPointer<ZuICommand>> ZuAConfig::GetAutoCommands(const ZuIConfig &other)
{
    QList<QSharedPointer<ZuICommand>> commands;
    const QList<ZuIFile *> leaves = GetFinalLeafDownloadFiles(other);
    for (ZuIFile *leaf : leaves)
        commands += leaf->GetAutoCommands(nullptr);
    return commands;
}

// The configuration owns file from here on; a null is refused without marking a change.
ZuIFile *ZuAConfig::InsertFile(ZuIFile *file)
{
    if (!file)
        return nullptr;
    m_data.files.append(file);
    modifyConfig();
    return file;
}

ZuICommand *ZuAConfig::InsertBeforeCommand(ZuICommand *command)
{
    if (!command)
        return nullptr;
    modifyConfig();
    return InsertReplacing(m_data.beforeCommands, command);
}

ZuICommand *ZuAConfig::InsertAfterCommand(ZuICommand *command)
{
    if (!command)
        return nullptr;
    modifyConfig();
    return InsertReplacing(m_data.afterCommands, command);
}

// Replaces a command of the same kind, text and file name, ignoring the key. The new command goes
// to the end of the list, so replacing the first of three makes it the last to run.
ZuICommand *ZuAConfig::InsertReplacing(QList<ZuICommand *> &list, ZuICommand *command)
{
    for (int i = 0; i < list.size(); ++i) {
        ZuICommand *old = list.at(i);
        if (old->GetCommandKind() == command->GetCommandKind() && old->GetCommandText() == command->GetCommandText()
            && old->GetFileName() == command->GetFileName()) {
            list.removeAt(i);
            // Inserting a command that is already in the list only moves it, so it must not be
            // destroyed.
            if (old != command)
                delete old;
            break;
        }
    }
    list.append(command);
    return command;
}

// Takes the file out of the top level or, through the top-level file's own RemoveFile, out of a
// nested place. A top-level file is not destroyed here, so the caller has to delete it or keep it.
bool ZuAConfig::RemoveFile(const ZuIFile *file)
{
    for (int i = 0; i < m_data.files.size(); ++i) {
        ZuIFile *top = m_data.files.at(i);
        if (top == file)
            m_data.files.removeAt(i);
        else if (!top->RemoveFile(file))
            continue;
        modifyConfig();
        return true;
    }
    return false;
}

bool ZuAConfig::DeleteFileByName(const QString &name)
{
    ZuIFile *file = FindFileByName(name);
    if (!file)
        return false;
    // Detaching comes before the delete, so that no list is left with a pointer to a destroyed
    // file.
    RemoveFile(file);
    delete file;
    return true;
}

bool ZuAConfig::RemoveBeforeCommand(const ZuICommand *command)
{
    return TakeOut(m_data.beforeCommands, command);
}

bool ZuAConfig::RemoveAfterCommand(const ZuICommand *command)
{
    return TakeOut(m_data.afterCommands, command);
}

// Looks for the pointer itself, not for an equal command, and hands ownership back to the caller
// without deleting.
bool ZuAConfig::TakeOut(QList<ZuICommand *> &list, const ZuICommand *command)
{
    if (!list.removeOne(const_cast<ZuICommand *>(command)))
        return false;
    modifyConfig();
    return true;
}

const ZuIUpdate *ZuAConfig::GetUpdateKind() const
{
    return m_data.update;
}

// Unlike the insert methods, the mode setters do not mark a change, so they alone do not raise the
// version at the next store.
ZuIUpdate *ZuAConfig::SetUpdateKind(ZuIUpdate *update)
{
    return Replace(m_data.update, update);
}

const ZuIFileTransfer *ZuAConfig::GetTransfer() const
{
    return m_data.transfer;
}

ZuIFileTransfer *ZuAConfig::SetTransfer(ZuIFileTransfer *transfer)
{
    return Replace(m_data.transfer, transfer);
}

const ZuIStartup *ZuAConfig::GetStartup() const
{
    return m_data.startup;
}

ZuIStartup *ZuAConfig::SetStartup(ZuIStartup *startup)
{
    return Replace(m_data.startup, startup);
}

ConfigKind ZuAConfig::GetWebConfigKind() const
{
    // The number is not checked against the list, so a value read from XML passes through as it
    // was stored.
    return ConfigKind(m_data.webConfigKind);
}

void ZuAConfig::SetWebConfigKind(ConfigKind kind)
{
    m_data.webConfigKind = kind;
}

const QString &ZuAConfig::GetProjectName() const
{
    return m_data.projectName;
}

void ZuAConfig::SetProjectName(const QString &name)
{
    m_data.projectName = name;
}

ZuFieldsObject *ZuAConfig::ToFieldsObject() const
{
    // Gives writable access to the plain fields even from a const configuration; writing through
    // it does not set the modified flag.
    return const_cast<ConfigData *>(&m_data);
}

// Keeps the version number and the modified flag, so the numbering goes on from where it was.
void ZuAConfig::Clear()
{
    m_data.ClearContent();
}

void ZuAConfig::modifyConfig()
{
    m_modified = true;
}

bool ZuAConfig::IsPauseUpdate() const
{
    return m_data.pauseUpdate;
}

void ZuAConfig::PauseUpdate(bool pause)
{
    m_data.pauseUpdate = pause;
}

bool ZuAConfig::IsShowAdvantage() const
{
    return m_data.showAdvantage;
}

void ZuAConfig::ShowAdvantage(bool show)
{
    m_data.showAdvantage = show;
}

bool ZuAConfig::isConfigModified() const
{
    return m_modified;
}

// Raises the version whether or not anything changed. Clearing the flag keeps the next store from
// counting the same change again: 4 becomes 5 here and stays 5 when stored.
void ZuAConfig::updateConfigVersion()
{
    ++m_data.configVersion;
    m_modified = false;
}

// Has to run before the version is written out. Several changes count as one step: three inserts
// at version 4 store as 5, and a second store without changes stays at 5.
void ZuAConfig::UpdateVersionBeforeStore() const
{
    if (m_modified) {
        ++m_data.configVersion;
        m_modified = false;
    }
}

} // namespace zudeployer
