#pragma once

#include "FBase_Command.h"
#include "FCommand.h"
#include "FCommandDealer.h"
#include "FStringFunction.h"

#include <QByteArray>
#include <QtEndian>

// Opens the framing members of FCommand to the tests.
class FrameCommand : public FCommand
{
public:
    using FCommand::FCommand;
    using FCommand::FrameResult;
    using FCommand::ByteArrayChangeToValue;
    using FCommand::SetValue;
    using FCommand::TakeFrame;
    using FCommand::ToByteArray;
    using FCommand::ValueChangeToByteArray;

    FrameCommand() = default;
    explicit FrameCommand(const FCommand &command)
        : FCommand(command)
    {
    }
};

// An int as four little-endian bytes, for building bodies by hand.
inline QByteArray le(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A frame around any body, with the body's true digest: what a hostile peer can always send.
inline QByteArray frameAround(const QByteArray &body, unsigned char form = 1)
{
    const QByteArray digest = FStringFunction::CaculateMD5(body);
    const QByteArray payload = FStringFunction::EncryptionString(digest.left(8) + body + digest.mid(8), true, form);
    QByteArray frame("[Ling");
    frame += char(payload.count("[Zhi]"));
    frame += char(form);
    frame += ']';
    return frame + payload + "[Zhi]";
}

// Replies with the command it got.
class EchoHandler : public FBase_Command
{
public:
    explicit EchoHandler(unsigned char id)
        : m_id(id)
    {
    }
    unsigned char GetCommandID() const override { return m_id; }
    void DealCommand(FCommand &command, FCommandDealer *dealer) override { dealer->AddCommand(command); }
    FBase_Command *Clone() const override { return new EchoHandler(*this); }

private:
    unsigned char m_id;
};
