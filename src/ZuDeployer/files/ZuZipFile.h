#pragma once

#include "ZuAFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// A zip archive (kind 1) that holds child files: it is downloaded as one file and unpacked into
// the download folder, where its children then lie under their own names. The zip itself is no
// leaf and never needs a download on its own; its XML element holds one "file" element per child.
class ZUDEPLOYER_EXPORT ZuZipFile : public ZuAFile
{
public:
    ZuZipFile();
    explicit ZuZipFile(const QString &fileName);
    ZuZipFile(const ZuZipFile &other);
    ZuZipFile &operator=(const ZuZipFile &other) = delete;
    ~ZuZipFile() override;

    ZuIFile *Clone() const override;
    FileKind GetFileKind() const override;
    // Checks the archive (there, md5), unpacks it into the helper's folder, then checks every
    // child the same way (a child zip unpacks too).
    bool OnDownloaded(const ZuIFileInfoHelper &helper) const override;
    bool IsNeedDownload(const ZuIFile &other) const override;
    QList<QSharedPointer<ZuICommand>> GetAutoCommands(const ZuIFile *other) override;
    const ZuIFile *MatchFile(const ZuIFile &other) const override;
    ZuIFile *FindFileByName(const QString &name) const override;
    bool RemoveFile(const ZuIFile *file) override;
    QList<ZuIFile *> GetLeafFiles() override;

    bool ToXml(QDomElement &element) const override;
    // Also reads each child element as a child file of the kind it names; false (with a log line)
    // when a kind names no file class.
    bool FromXml(const QDomElement &element) override;

    // Appends a non-null file to the children, taking it over; returns it (null for null).
    ZuIFile *AddChildFile(ZuIFile *file);
    const QList<ZuIFile *> &GetChildFiles() const { return m_children; }

private:
    QList<ZuIFile *> m_children;
};

} // namespace zudeployer
