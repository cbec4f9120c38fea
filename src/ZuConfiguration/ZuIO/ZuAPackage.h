#pragma once

#include "zuconfiguration_global.h"
#include "ZuIPackage.h"

#include <QString>

namespace zuconfiguration {

// A package with the identifier of its IO. Its document ("Package") holds the kind and "IOID";
// the bytes are not stored.
class ZUCONFIGURATION_EXPORT ZuAPackage : public ZuIPackage
{
public:
    void LoopFields(FieldsLooper &looper) const override;
    ZuIdentify GetIOId() const override;
    void SetIOId(const ZuIdentify &id) override;

    bool loadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

private:
    QString m_ioId;
};

} // namespace zuconfiguration
