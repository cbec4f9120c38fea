#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class ZuFieldsObject;

namespace zudeployer {

class ZuICommand;
class ZuIConfigInitHelper;
class ZuIFile;
class ZuIFileTransfer;
class ZuIStartup;
class ZuIUpdate;

// One installed or published state of a program: version, flags, project name, start-up mode,
// update mode, transfer, the commands before and after the replacement of files, and the file
// tree. A configuration owns everything it holds; the lists that the comparisons return borrow
// from the configuration asked.
class ZUDEPLOYER_EXPORT ZuIConfig
{
public:
    ZuIConfig() = default;
    ZuIConfig(const ZuIConfig &) = default;
    ZuIConfig &operator=(const ZuIConfig &) = default;
    virtual ~ZuIConfig() = default;

    virtual bool Initialize(const ZuIConfigInitHelper &helper) = 0;
    virtual bool Store(const ZuIConfigInitHelper &helper) const = 0;
    virtual const ZuIFile *MatchFile(const ZuIFile &file) const = 0;
    virtual ZuIFile *FindFileByName(const QString &name) = 0;
    virtual const ZuIFile *FindFileByName(const QString &name) const = 0;
    // The leaves of this configuration that other lacks or holds in an older version.
    virtual QList<ZuIFile *> GetFinalLeafDownloadFiles(const ZuIConfig &other) = 0;
    // The top-level files holding at least one of those leaves.
    virtual QList<ZuIFile *> GetFinalDownloadFiles(const ZuIConfig &other) = 0;
    // The commands to run: those not run once, and run-once commands that other does not hold.
    virtual QList<ZuICommand *> GetFinalBeforeCommands(const ZuIConfig &other) = 0;
    virtual QList<ZuICommand *> GetFinalAfterCommands(const ZuIConfig &other) = 0;
    virtual ConfigKind GetConfigKind() const = 0;
    virtual long GetConfigVersion() const = 0;
    virtual const QList<ZuICommand *> &GetBeforeCommands() const = 0;
    virtual const QList<ZuICommand *> &GetAfterCommands() const = 0;
    virtual const QList<ZuIFile *> &GetDownloadFiles() const = 0;
    // New close commands, one per final leaf; owned by the returned list.
    virtual QList<QSharedPointer<ZuICommand>> GetAutoCommands(const ZuIConfig &other) = 0;
    virtual ZuIFile *InsertFile(ZuIFile *file) = 0;
    virtual ZuICommand *InsertBeforeCommand(ZuICommand *command) = 0;
    virtual ZuICommand *InsertAfterCommand(ZuICommand *command) = 0;
    virtual bool RemoveFile(const ZuIFile *file) = 0;
    virtual bool DeleteFileByName(const QString &name) = 0;
    virtual bool RemoveBeforeCommand(const ZuICommand *command) = 0;
    virtual bool RemoveAfterCommand(const ZuICommand *command) = 0;
    virtual const ZuIUpdate *GetUpdateKind() const = 0;
    virtual ZuIUpdate *SetUpdateKind(ZuIUpdate *update) = 0;
    virtual const ZuIFileTransfer *GetTransfer() const = 0;
    virtual ZuIFileTransfer *SetTransfer(ZuIFileTransfer *transfer) = 0;
    virtual const ZuIStartup *GetStartup() const = 0;
    virtual ZuIStartup *SetStartup(ZuIStartup *startup) = 0;
    virtual ConfigKind GetWebConfigKind() const = 0;
    virtual void SetWebConfigKind(ConfigKind kind) = 0;
    virtual const QString &GetProjectName() const = 0;
    virtual void SetProjectName(const QString &name) = 0;
    virtual QSharedPointer<ZuIConfig> ToLocal() = 0;
    virtual QSharedPointer<ZuIConfig> ToWeb() = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    virtual void Clear() = 0;
    virtual void modifyConfig() = 0;
    virtual bool IsPauseUpdate() const = 0;
    virtual void PauseUpdate(bool pause) = 0;
    virtual bool IsShowAdvantage() const = 0;
    virtual void ShowAdvantage(bool show) = 0;
};

} // namespace zudeployer
