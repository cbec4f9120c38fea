#pragma once

#include "ConfigData.h"
#include "ZuIConfig.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The configuration model: everything of ZuIConfig but loading, storing, conversion and the kind.
// It holds the record and a modified flag, which every change of a list sets and the next store
// turns into a higher version number. Not locked: one thread uses a configuration at a time.
class ZUDEPLOYER_EXPORT ZuAConfig : public ZuIConfig
{
public:
    ZuAConfig();
    // A deep copy (modes, commands and files cloned), modified flag included.
    ZuAConfig(const ZuAConfig &other);
    ZuAConfig &operator=(const ZuAConfig &other) = delete;
    ~ZuAConfig() override;

    const ZuIFile *MatchFile(const ZuIFile &file) const override;
    ZuIFile *FindFileByName(const QString &name) override;
    const ZuIFile *FindFileByName(const QString &name) const override;
    QList<ZuIFile *> GetFinalLeafDownloadFiles(const ZuIConfig &other) override;
    QList<ZuIFile *> GetFinalDownloadFiles(const ZuIConfig &other) override;
    QList<ZuICommand *> GetFinalBeforeCommands(const ZuIConfig &other) override;
    QList<ZuICommand *> GetFinalAfterCommands(const ZuIConfig &other) override;
    long GetConfigVersion() const override;
    const QList<ZuICommand *> &GetBeforeCommands() const override;
    const QList<ZuICommand *> &GetAfterCommands() const override;
    const QList<ZuIFile *> &GetDownloadFiles() const override;
    QList<QSharedPointer<ZuICommand>> GetAutoCommands(const ZuIConfig &other) override;
    ZuIFile *InsertFile(ZuIFile *file) override;
    // Replaces an earlier command of the same kind, text and file name (last path component).
    ZuICommand *InsertBeforeCommand(ZuICommand *command) override;
    ZuICommand *InsertAfterCommand(ZuICommand *command) override;
    bool RemoveFile(const ZuIFile *file) override;
    bool DeleteFileByName(const QString &name) override;
    bool RemoveBeforeCommand(const ZuICommand *command) override;
    bool RemoveAfterCommand(const ZuICommand *command) override;
    const ZuIUpdate *GetUpdateKind() const override;
    ZuIUpdate *SetUpdateKind(ZuIUpdate *update) override;
    const ZuIFileTransfer *GetTransfer() const override;
    ZuIFileTransfer *SetTransfer(ZuIFileTransfer *transfer) override;
    const ZuIStartup *GetStartup() const override;
    ZuIStartup *SetStartup(ZuIStartup *startup) override;
    ConfigKind GetWebConfigKind() const override;
    void SetWebConfigKind(ConfigKind kind) override;
    const QString &GetProjectName() const override;
    void SetProjectName(const QString &name) override;
    ZuFieldsObject *ToFieldsObject() const override;
    // Destroys modes, commands and files; keeps configversion, webConfigKind, showAdvantage and
    // the modified flag.
    void Clear() override;
    void modifyConfig() override;
    bool IsPauseUpdate() const override;
    void PauseUpdate(bool pause) override;
    bool IsShowAdvantage() const override;
    void ShowAdvantage(bool show) override;

    bool isConfigModified() const;
    // One version more, and no longer modified.
    void updateConfigVersion();

protected:
    // What a store does first: updateConfigVersion when the configuration is modified.
    void UpdateVersionBeforeStore() const;

    ConfigData m_data;

private:
    static QList<ZuICommand *> FinalCommands(const QList<ZuICommand *> &mine, const QList<ZuICommand *> &theirs);
    static ZuICommand *InsertReplacing(QList<ZuICommand *> &list, ZuICommand *command);
    bool TakeOut(QList<ZuICommand *> &list, const ZuICommand *command);

    mutable bool m_modified = false;
};

} // namespace zudeployer
