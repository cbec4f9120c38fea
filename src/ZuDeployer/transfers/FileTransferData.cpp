/*
 * Defines the special members of the stored transfer data, all defaulted, so copying goes member
 * by member.
 */
#include "FileTransferData.h"

namespace zudeployer {

FileTransferData::FileTransferData() = default;

FileTransferData::FileTransferData(const FileTransferData &other) = default;

FileTransferData &FileTransferData::operator=(const FileTransferData &other) = default;

FileTransferData::~FileTransferData() = default;

} // namespace zudeployer
