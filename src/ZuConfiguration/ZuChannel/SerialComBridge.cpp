/*
 * Passes converted line settings to a QSerialPort; ZuAComChannel::Init calls CloseCom, then
 * SetCom, and opens the port last.
 */
#include "SerialComBridge.h"

#include <QSerialPort>

namespace zuconfiguration {

void SerialComBridge::CloseCom(QSerialPort &port)
{
    if (port.isOpen())
        port.close();
}

bool SerialComBridge::SetCom(QSerialPort &port, const ComBridgeArguments &arguments)
{
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (arguments.parity) {
    case 'O': parity = QSerialPort::OddParity; break;
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    case 'S': parity = QSerialPort::SpaceParity; break;
    default: break;
    }
    // The first setter that fails ends the chain, and Init then throws. The DataBits cast works
    // because the enum's values equal the bit counts 5 to 8.
    return port.setBaudRate(arguments.baudRate) && port.setParity(parity)
        && port.setDataBits(QSerialPort::DataBits(arguments.dataBits))
        && port.setStopBits(arguments.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
}

} // namespace zuconfiguration
