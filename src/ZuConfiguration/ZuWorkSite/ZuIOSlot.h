#pragma once

#include "zuconfiguration_global.h"
#include "ZuASlot.h"

namespace zuconfiguration {

// A slot of an IO: its script runs with the IO's device and work site, may call IOs and may not
// set values. Without its IO it throws ZuException "没有要执行的IO" wherever it would need it.
class ZUCONFIGURATION_EXPORT ZuIOSlot : public ZuASlot
{
public:
    ZuIOSlot() = default;
    explicit ZuIOSlot(const ZuIIO *io);

    QString CreateFunction() override;
    void Execute() const override;
    SlotKind GetSlotKind() const override;
    void setIO(const ZuIIO *io) override;
    QString BuildIOArguments() override;

    ZuIIO *GetIO() const { return m_io; }

private:
    ZuIIO &RequireIO() const;

    ZuIIO *m_io = nullptr;
};

} // namespace zuconfiguration
