#pragma once

#include "ZuICommandUserDefine.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Defines the automatic close command of a file: the file's name is the program to close.
class ZUDEPLOYER_EXPORT ZuICommandUserDefine_CloseCmd : public ZuICommandUserDefine
{
public:
    explicit ZuICommandUserDefine_CloseCmd(const QString &fileName);

    QPair<bool, QString> GetTextCommand() const override;
    QString GetTargetFile() const override;

private:
    QString m_fileName;
};

} // namespace zudeployer
