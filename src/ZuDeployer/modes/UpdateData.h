#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The stored part of an update mode: nothing but its kind ("updateKind"), which the mode's own
// field loop hands out.
class ZUDEPLOYER_EXPORT UpdateData : public ZuFieldsObject
{
public:
    UpdateData();
    UpdateData(const UpdateData &other);
    UpdateData &operator=(const UpdateData &other);
    ~UpdateData() override;
};

} // namespace zudeployer
