#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class ZuFieldsObject;

namespace zudeployer {

class ZuICommand;
class ZuIFileInfoHelper;

// One file of an update configuration's file tree. Names compare without regard to letter case.
class ZUDEPLOYER_EXPORT ZuIFile
{
public:
    ZuIFile() = default;
    ZuIFile(const ZuIFile &) = default;
    ZuIFile &operator=(const ZuIFile &) = default;
    virtual ~ZuIFile() = default;

    // A new file of the same class with the same values (a zip with clones of its children).
    virtual ZuIFile *Clone() const = 0;
    virtual FileKind GetFileKind() const = 0;
    virtual QString GetName() const = 0;
    virtual bool IsNameEqual(const QString &name) const = 0;
    virtual long GetVersion() const = 0;
    virtual void SetName(const QString &name) = 0;
    virtual void SetVersion(long version) = 0;
    // Handles the file once it was downloaded (a zip unpacks itself) and checks it: false when it
    // is missing, refused by name, fails its md5, or a zip cannot be unpacked.
    virtual bool OnDownloaded(const ZuIFileInfoHelper &helper) const = 0;
    // This version is greater than other's.
    virtual bool IsNeedDownload(const ZuIFile &other) const = 0;
    // The commands to run before this file is replaced (a close command named like the file).
    virtual QList<QSharedPointer<ZuICommand>> GetAutoCommands(const ZuIFile *other) = 0;
    // The file of this subtree with other's kind and name, or null.
    virtual const ZuIFile *MatchFile(const ZuIFile &other) const = 0;
    virtual ZuIFile *FindFileByName(const QString &name) const = 0;
    // Takes file out of this file's children (not destroying it).
    virtual bool RemoveFile(const ZuIFile *file) = 0;
    // The files of this subtree that are installed: a plain file itself, a zip its children's.
    virtual QList<ZuIFile *> GetLeafFiles() = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    virtual QString GetFileMD5Str() const = 0;
    virtual void SetFileMD5Str(const QString &md5) = 0;
};

} // namespace zudeployer
