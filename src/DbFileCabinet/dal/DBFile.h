#pragma once

#include "dbfilecabinet_global.h"
#include "ZuFieldsObject.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

class QFileInfo;

namespace file_browser {

class IFileManager;

// One stored file. The zipped content lives beside the record in the local database's "FileData"
// column and is never a member. The field names are the SQL columns, the SOAP members and the XML
// attributes.
class DBFILECABINET_EXPORT DBFile : public ZuFieldsObject
{
public:
    // Stored in FlowStatus.
    enum FileStatus { StatusReturned = -1, StatusNotUploaded = 0, StatusUploading = 1, StatusUploaded = 2 };

    // A new random key, null folder and date, empty texts, all numbers 0.
    DBFile();
    DBFile(const QUuid &keyGuid, const QUuid &catalogTreeGuid, const QString &fileName,
           const QString &extensionName, const QDateTime &registerDate, int fileSize, int flowStatus,
           const QString &md5, int rightCode, int downloadCount);
    DBFile(const DBFile &other);
    DBFile &operator=(const DBFile &other);
    ~DBFile() override;

    void LoopFields(FieldsLooper &looper) const override;

    // The name of the file's working copy: the braced key, a dot and the extension (a name ending
    // in the dot without one). Empty when the extension could lead out of a folder or break a
    // name: one holding "/", "\", "..", or a control character. Every caller treats an empty name
    // as a failed step.
    QString GetDiskFileName() const;
    // Whether a piece of a file name (an extension, an id) keeps the name inside its folder: no
    // "/", "\", ".." or control character (see GetDiskFileName).
    static bool IsSafeNamePart(const QString &piece);
    // MD5 := md5, FileSize := the low 32 bits of the file's size.
    void SetDiskFileInfo(const QFileInfo &info, const QString &md5);
    // Whether the MD5 of the working copy in the manager's folder equals MD5 (false without a
    // valid name).
    bool IsDiskFileUnchanged(const IFileManager &manager) const;
    // "退回", "未上传", "上传中", "已上传", or "无" for any other status.
    QString GetFlowStatusText() const;

    QUuid keyGuid;
    // The folder holding the file; null for the root.
    QUuid catalogTreeGuid;
    // The name up to its first dot.
    QString fileName;
    // The part after the last dot, without the dot.
    QString extensionName;
    QDateTime registerDate;
    // Size of the disk file in bytes, low 32 bits.
    int fileSize = 0;
    // A FileStatus value.
    int flowStatus = StatusNotUploaded;
    // Lower-case hex MD5 of the disk file.
    QString md5;
    // Revision counter: the greater value is the newer record.
    int rightCode = 0;
    int downloadCount = 0;
};

} // namespace file_browser
