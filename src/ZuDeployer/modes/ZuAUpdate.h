#pragma once

#include "UpdateData.h"
#include "ZuIUpdate.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The base of the update modes: the record and its field loop ("updateKind").
class ZUDEPLOYER_EXPORT ZuAUpdate : public ZuIUpdate, public UpdateData
{
public:
    ZuAUpdate();
    ZuAUpdate(const ZuAUpdate &other);
    ~ZuAUpdate() override;

    ZuFieldsObject *ToFieldsObject() const override;
    void LoopFields(FieldsLooper &looper) const override;
};

} // namespace zudeployer
