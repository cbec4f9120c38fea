/*
 * Ties a slot to an IO it does not own: the declaration text and the script run both start from
 * that pointer, so a default-made slot needs setIO first.
 */
#include "ZuIOSlot.h"

#include "ZuException.h"
#include "ZuIDevice.h"
#include "ZuIO/ZuIIO.h"
#include "tool/ZuScript.h"

namespace zuconfiguration {

ZuIOSlot::ZuIOSlot(const ZuIIO *io)
    : m_io(const_cast<ZuIIO *>(io))
{
}

ZuIIO &ZuIOSlot::RequireIO() const
{
    if (!m_io)
        throw ZuException(QStringLiteral("没有要执行的IO"));
    return *m_io;
}

QString ZuIOSlot::CreateFunction()
{
    const ZuIDevice *device = RequireIO().GetDevice();
    return CreateFunctionFor(device ? device->GetIdentify() : ZuIdentify());
}

void ZuIOSlot::Execute() const
{
    ZuIIO &io = RequireIO();
    // Unlike a missing IO, a missing device is no error here: the script then gets null for both
    // device and work site.
    ZuIDevice *device = io.GetDevice();
    ZuScript script(device ? device->GetWorkSite() : nullptr, device, false, true);
    script.SetIO(&io);
    script.Run(GetScript());
}

SlotKind ZuIOSlot::GetSlotKind() const
{
    return IOSlot;
}

void ZuIOSlot::setIO(const ZuIIO *io)
{
    m_io = const_cast<ZuIIO *>(io);
}

QString ZuIOSlot::BuildIOArguments()
{
    return RequireIO().BuildSlotArguments();
}

} // namespace zuconfiguration
