#pragma once

#include "zuconfiguration_global.h"
#include "IComBridge.h"

namespace zuconfiguration {

// The bridge of this build: the settings go to the QSerialPort, which applies them when it opens
// the line.
class ZUCONFIGURATION_EXPORT SerialComBridge : public IComBridge
{
public:
    void CloseCom(QSerialPort &port) override;
    bool SetCom(QSerialPort &port, const ComBridgeArguments &arguments) override;
};

} // namespace zuconfiguration
