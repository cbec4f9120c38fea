/*
 * Defaults its constructors, assignment and destructor, since the record adds no members to
 * ZuFieldsObject.
 */
#include "UpdateData.h"

namespace zudeployer {

UpdateData::UpdateData() = default;

UpdateData::UpdateData(const UpdateData &other) = default;

UpdateData &UpdateData::operator=(const UpdateData &other) = default;

UpdateData::~UpdateData() = default;

} // namespace zudeployer
