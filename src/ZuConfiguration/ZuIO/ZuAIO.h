#pragma once

#include "zuconfiguration_global.h"
#include "ZuIIO.h"
#include "ZuMutex.h"

namespace zuconfiguration {

class ZuISlot;

// An IO: its own identifier under its device, its request script, its slots (owned) and the
// program control a slot script's call clones (not stored). Its document is "IO": "IOKind"
// (written; the creator that reads it fixes the kind), "Identify", "ToPackageScript", "Device"
// (written 0 and ignored, kept for the layout) and the list "Slots", whose creator gives each slot
// this IO.
class ZUCONFIGURATION_EXPORT ZuAIO : public ZuIIO
{
public:
    ZuAIO();
    ZuAIO(const ZuAIO &) = delete;
    ZuAIO &operator=(const ZuAIO &) = delete;
    ~ZuAIO() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    bool FromXml(const QDomElement &element) override;
    bool ToXml(QDomElement &element) const override;

    // The device's identifier, a dot, the IO's own identifier.
    ZuIdentify GetIdentify() const override;
    ZuIDevice *GetDevice() const override;
    QSharedPointer<ZuIProgramControl> getProgramControl() override;
    // A new byte package with the bytes the request script wrote; the call's arguments are not
    // used (see ZuModifyPropertyIO).
    QSharedPointer<ZuIPackage> CreateRequestPackage(const IOArguments &arguments) override;
    // Hands a FlowExecuter for (channel, this IO) to the control; false only without a control.
    bool PushTaskToChannel(ZuIChannel &channel, const QSharedPointer<ZuIProgramControl> &control) const override;
    void Slot(const SlotParam &param) override;
    void setDevice(const ZuIDevice *device) override;

    // Building an IO in code.
    const ZuIdentify &GetOwnIdentify() const { return m_identify; }
    void SetIdentify(const ZuIdentify &identify) { m_identify = identify; }
    const QString &GetToPackageScript() const { return m_toPackageScript; }
    void SetToPackageScript(const QString &script) { m_toPackageScript = script; }
    void SetProgramControl(const QSharedPointer<ZuIProgramControl> &control);
    // Appends the slot and makes this IO its IO.
    void AddSlot(const QSharedPointer<ZuISlot> &slot);
    QList<QSharedPointer<ZuISlot>> GetSlots() const;

    bool loadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

protected:
    // The shared fields; false when the looper stopped.
    bool LoopIOFields(FieldsLooper &looper) const;
    // The "Slots" list; false when the looper stopped.
    bool LoopSlotArray(const ArrayLooper &fn) const;
    // Runs the request script with the given values handed in.
    QSharedPointer<ZuIPackage> BuildRequestPackage(const IOArguments &arguments);
    // The device's list mutex, or the IO's own while it has no device.
    ZuMutex &ListMutex() const;

private:
    QSharedPointer<ZuIProgramControl> m_programControl;
    ZuIDevice *m_device = nullptr;
    ZuIdentify m_identify;
    QString m_toPackageScript;
    QList<QSharedPointer<ZuISlot>> m_slots;
    mutable ZuMutex m_ownListMutex;
};

} // namespace zuconfiguration
