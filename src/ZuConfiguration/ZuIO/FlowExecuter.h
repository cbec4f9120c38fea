#pragma once

#include "zuconfiguration_global.h"
#include "ZuIFlowExecuter.h"

namespace zuconfiguration {

class ZuIChannel;
class ZuIIO;

// Runs one IO once on one channel: pushes the write and read tasks the IO's needs and the
// channel's abilities call for. Neither is owned.
class ZUCONFIGURATION_EXPORT FlowExecuter : public ZuIFlowExecuter
{
public:
    FlowExecuter(ZuIChannel *channel, ZuIIO *io);

    // Request only: a write task; reply only: a read task; both: a write task whose follow-up is
    // the read task (one unit on the channel); all at priority level 1. An IO the channel cannot
    // serve throws ZuException "信道能力和IO要求不匹配-->信道：…IO：…". Answers false when the
    // channel refused the task (its queue is full), else true.
    bool Execute(int step, const IOArguments &arguments) override;
    // The registry of the IO's work site.
    MultiProgramControlRegistry *GetThreadRegistry() const override;

private:
    ZuIChannel *m_channel;
    ZuIIO *m_io;
};

} // namespace zuconfiguration
