#pragma once

#include "zuconfiguration_global.h"
#include "SlotParam.h"
#include "ZuISlot.h"
#include "ZuIdentify.h"

#include <QList>

namespace zuconfiguration {

// A slot: the notifications it reacts to ("Params") and its script ("Script"). Its document is
// "Slote".
class ZUCONFIGURATION_EXPORT ZuASlot : public ZuISlot
{
public:
    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    // True when a trigger entry names the notification's property and shares a set flag with it
    // (both IsOnChanged, or both IsOnSeted).
    bool Check(const SlotParam &param) const override;

    // The IO's argument template, the first parameter of the slot's declaration.
    virtual QString BuildIOArguments() = 0;

    const QString &GetScript() const { return m_script; }
    void SetScript(const QString &script) { m_script = script; }
    const QList<SlotParam> &GetParams() const { return m_params; }
    void AddParam(const SlotParam &param) { m_params.append(param); }

    bool loadFromFile(const QString &path);
    bool storeToFile(const QString &path) const;

protected:
    // "void <last part of id>_Slot(_out_ <IO arguments>, _in_ <watched property>, ...)", each
    // watched property named relative to id when it lies below it.
    QString CreateFunctionFor(const ZuIdentify &id);

private:
    QList<SlotParam> m_params;
    QString m_script;
};

} // namespace zuconfiguration
