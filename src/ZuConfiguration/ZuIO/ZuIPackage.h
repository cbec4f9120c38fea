#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuFieldsObject.h"
#include "ZuIdentify.h"

#include <QByteArray>

namespace zuconfiguration {

// Bytes travelling between an IO and a channel, with the identifier of the IO they belong to.
class ZUCONFIGURATION_EXPORT ZuIPackage : public ZuFieldsObject
{
public:
    virtual PackageKind GetPackageKind() const = 0;
    virtual ZuIdentify GetIOId() const = 0;
    virtual void SetIOId(const ZuIdentify &id) = 0;
    virtual int Size() const = 0;
    virtual const QByteArray &ToByteArray() const = 0;
    virtual void AppendByteArray(const QByteArray &bytes) = 0;
};

} // namespace zuconfiguration
