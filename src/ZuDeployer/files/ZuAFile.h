#pragma once

#include "FileData.h"
#include "ZuIFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The base of the file kinds: a single file of the tree (a leaf). Its field loop adds the kind
// ("FileKind") after the stored values.
class ZUDEPLOYER_EXPORT ZuAFile : public ZuIFile, public FileData
{
public:
    ZuAFile();
    ZuAFile(const QString &fileName, const QString &md5);
    ZuAFile(const ZuAFile &other);
    ~ZuAFile() override;

    QString GetName() const override;
    bool IsNameEqual(const QString &name) const override;
    long GetVersion() const override;
    void SetName(const QString &name) override;
    void SetVersion(long version) override;
    bool IsNeedDownload(const ZuIFile &other) const override;
    QList<QSharedPointer<ZuICommand>> GetAutoCommands(const ZuIFile *other) override;
    const ZuIFile *MatchFile(const ZuIFile &other) const override;
    ZuIFile *FindFileByName(const QString &name) const override;
    bool RemoveFile(const ZuIFile *file) override;
    QList<ZuIFile *> GetLeafFiles() override;
    ZuFieldsObject *ToFieldsObject() const override;
    QString GetFileMD5Str() const override;
    void SetFileMD5Str(const QString &md5) override;

    void LoopFields(FieldsLooper &looper) const override;

protected:
    // The file lists an md5, the downloaded file is there and has that MD5 (hex, any letter
    // case). The name must stay inside the helper's folder. Each failure is logged.
    bool CheckDownloaded(const ZuIFileInfoHelper &helper) const;
};

} // namespace zudeployer
