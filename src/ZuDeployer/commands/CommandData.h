#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

#include <QUuid>

namespace zudeployer {

// The stored part every command shares: its key, a new random QUuid for a new command, kept by
// copies and by the XML form, so equal commands are found again in a configuration stored earlier.
class ZUDEPLOYER_EXPORT CommandData : public ZuFieldsObject
{
public:
    CommandData();
    CommandData(const CommandData &other);
    CommandData &operator=(const CommandData &other);
    ~CommandData() override;

    void LoopFields(FieldsLooper &looper) const override;

    const QUuid &GetCommandKey() const { return m_key; }

protected:
    QUuid m_key;
};

} // namespace zudeployer
