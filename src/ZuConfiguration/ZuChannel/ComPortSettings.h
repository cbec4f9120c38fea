#pragma once

#include "zuconfiguration_global.h"
#include "FieldsLooper.h"

#include <QString>

class QDomElement;

namespace zuconfiguration {

// The serial settings of a COM channel, stored as attributes of its "Channel" element:
// "PortName", "BaudRate", "Parity" (N, O, E, M or S), "DataBits", "StopBits", "FlowControl"
// (0 none, 1 RTS/CTS, 2 XON/XOFF) and "Timeout" (milliseconds a write may take). An attribute a
// document does not have reads as its default: 9600 8N1 without flow control, 1000 ms.
struct ZUCONFIGURATION_EXPORT ComPortSettings
{
    enum FlowControl {
        NoFlowControl = 0,
        HardwareFlowControl = 1,
        SoftwareFlowControl = 2
    };

    QString portName;
    long baudRate = 9600;
    QString parity = QStringLiteral("N");
    int dataBits = 8;
    double stopBits = 1;
    int flowControl = NoFlowControl;
    long timeout = 1000;

    // Hands the settings to looper as fields, in the order above; false when it stopped.
    bool LoopFields(FieldsLooper &looper) const;
    // Sets every setting whose attribute element lacks back to its default.
    void DefaultAbsent(const QDomElement &element);
    // The write time-out to use: timeout, or the default when it is not above 0.
    long WriteTimeout() const;
};

} // namespace zuconfiguration
