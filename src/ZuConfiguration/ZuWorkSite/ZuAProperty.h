#pragma once

#include "zuconfiguration_global.h"
#include "ZuIProperty.h"

namespace zuconfiguration {

// A property with its owning device (not owned). Its document is "Property".
class ZUCONFIGURATION_EXPORT ZuAProperty : public ZuIProperty
{
public:
    ZuAProperty() = default;
    explicit ZuAProperty(const ZuIDevice *device);

    ZuIDevice *GetDevice() const override;
    void setDevice(const ZuIDevice *device) override;

    bool loadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

private:
    ZuIDevice *m_device = nullptr;
};

} // namespace zuconfiguration
