#pragma once

#include "zuconfiguration_global.h"
#include "ZuFieldsObject.h"
#include "ZuIdentify.h"

namespace zuconfiguration {

// An addressable element of a work site: a record with an identifier.
class ZUCONFIGURATION_EXPORT ZuIElement : public ZuFieldsObject
{
public:
    ZuIElement() = default;
    ZuIElement(const ZuIElement &) = default;
    ZuIElement &operator=(const ZuIElement &) = default;
    ~ZuIElement() override = default;

    virtual ZuIdentify GetIdentify() const = 0;
};

} // namespace zuconfiguration
