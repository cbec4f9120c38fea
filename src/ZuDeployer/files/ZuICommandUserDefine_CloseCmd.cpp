/*
 * Passes a file's name on as the target of a close command; the text part stays false and empty.
 */
#include "ZuICommandUserDefine_CloseCmd.h"

namespace zudeployer {

ZuICommandUserDefine_CloseCmd::ZuICommandUserDefine_CloseCmd(const QString &fileName)
    : m_fileName(fileName)
{
}

QPair<bool, QString> ZuICommandUserDefine_CloseCmd::GetTextCommand() const
{
    return qMakePair(false, QString());
}

QString ZuICommandUserDefine_CloseCmd::GetTargetFile() const
{
    return m_fileName;
}

} // namespace zudeployer
