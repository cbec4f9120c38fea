#pragma once

#include "ZuASC_Object.h"

// Push button (kind "zusc_button"): the QML item reports each click with qml_Clicked().
class ZUQTUI_EXPORT ZuSC_Button : public ZuASC_Object
{
    Q_OBJECT

public:
    ZuSC_Button();
    explicit ZuSC_Button(int key);

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    Q_INVOKABLE void qml_Clicked();

signals:
    void clicked();
};
