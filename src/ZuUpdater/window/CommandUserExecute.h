#pragma once

#include "MsgWaitObject.h"
#include "ZuICommandUserExecute.h"

// Asked after a command of the replacement failed: the failure goes to the window's warning box
// ("重试" / "取消").
class CommandUserExecute : public MsgWaitObject, public zudeployer::ZuICommandUserExecute
{
    Q_OBJECT

public:
    explicit CommandUserExecute(QObject *parent = nullptr);

    // False (run the command again) when the user chose "重试"; true (give up) otherwise.
    bool OnExecuteFailed(const QString &message) const override;
};
