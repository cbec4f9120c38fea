#pragma once

#include "MsgWaitObject.h"
#include "ZuIUpdateUserDefine.h"

// The user's side of the ask update mode: the question goes to the window's information box
// ("确定" / "忽略").
class UpdateUserDefine : public MsgWaitObject, public zudeployer::ZuIUpdateUserDefine
{
    Q_OBJECT

public:
    explicit UpdateUserDefine(const QString &projectName, QObject *parent = nullptr);

    // True when the user chose "确定".
    bool AskUser(const QString &message) const override;
    QString GetProjectName() const override;

private:
    QString m_projectName;
};
