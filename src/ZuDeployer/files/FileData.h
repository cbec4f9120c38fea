#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// The stored values of every file: name (relative to the install folder), version and the hex
// MD5 text of its content (empty: not checked).
class ZUDEPLOYER_EXPORT FileData : public ZuFieldsObject
{
public:
    FileData();
    FileData(const QString &fileName, const QString &md5);
    FileData(const FileData &other);
    FileData &operator=(const FileData &other);
    ~FileData() override;

    // filename, fileversion, md5; stops when the looper asks to.
    void LoopFields(FieldsLooper &looper) const override;

protected:
    QString m_fileName;
    long m_version = 0;
    QString m_md5;
};

} // namespace zudeployer
