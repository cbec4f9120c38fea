#pragma once

#include "ZuASC_Object.h"

// Text label (kind "zusc_text"); everything it shows is set in QML.
class ZUQTUI_EXPORT ZuSC_Text : public ZuASC_Object
{
    Q_OBJECT

public:
    ZuSC_Text();
    explicit ZuSC_Text(int key);

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;
};
