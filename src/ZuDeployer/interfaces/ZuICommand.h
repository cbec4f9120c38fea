#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QString>

class ZuFieldsObject;

namespace zudeployer {

class ZuICommandUserDefine;
class ZuICommandUserExecute;

// One action around the replacement of files: close a running program, open a file, delete a
// file, register or unregister a component, or run a command line.
class ZUDEPLOYER_EXPORT ZuICommand
{
public:
    ZuICommand() = default;
    ZuICommand(const ZuICommand &) = default;
    ZuICommand &operator=(const ZuICommand &) = default;
    virtual ~ZuICommand() = default;

    // A new command of the same class with the same key and values; owned by the caller.
    virtual ZuICommand *Clone() const = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    virtual CommandKind GetCommandKind() const = 0;
    // Runs the command, asking user after every failed attempt; true on success.
    virtual bool Execute(const ZuICommandUserExecute &user) const = 0;
    virtual void UserDefine(const ZuICommandUserDefine &define) = 0;
    virtual bool IsNeedTip() const = 0;
    virtual QString GetTipText() const = 0;
    // True for a command that is left out when the other configuration already ran it.
    virtual bool IsExecuteOnce() const = 0;
    // Same kind, same key and same values.
    virtual bool IsEqual(const ZuICommand &other) const = 0;
    // The last path component of a file command's file name; empty for a text command.
    virtual QString GetFileName() const = 0;
    // The command line of a text command; empty for a file command.
    virtual QString GetCommandText() const = 0;

    // "关闭", "打开", "删除", "注册", "撤销注册", "文本命令"; "未知类型" for any other number.
    static QString s_GetCommandKindTitle(CommandKind kind);
};

} // namespace zudeployer
