#pragma once

#include "zuconfiguration_global.h"
#include "ComBridgeLoader.h"

class QSerialPort;

namespace zuconfiguration {

// The serial-port bridge a COM channel sets its line up through, before it opens the port:
// CloseCom releases the line so that it can be set up again, SetCom configures it with the
// converted settings and answers false when it cannot.
class ZUCONFIGURATION_EXPORT IComBridge
{
public:
    virtual ~IComBridge();
    virtual void CloseCom(QSerialPort &port) = 0;
    virtual bool SetCom(QSerialPort &port, const ComBridgeArguments &arguments) = 0;
};

} // namespace zuconfiguration
