/*
 * Holds the stored values of a file and offers them to a looper by name, in a fixed order.
 */
#include "FileData.h"

namespace zudeployer {

FileData::FileData() = default;

FileData::FileData(const QString &fileName, const QString &md5)
    : m_fileName(fileName)
    , m_md5(md5)
{
}

FileData::FileData(const FileData &other) = default;

FileData &FileData::operator=(const FileData &other) = default;

FileData::~FileData() = default;

void FileData::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends the loop: once a Visit returns false, the later fields are not offered.
    looper.Visit(QStringLiteral("filename"), m_fileName) && looper.Visit(QStringLiteral("fileversion"), m_version)
        && looper.Visit(QStringLiteral("md5"), m_md5);
}

} // namespace zudeployer
