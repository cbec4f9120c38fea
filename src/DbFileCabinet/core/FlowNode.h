#pragma once

#include "FlowKind.h"

#include <QList>

namespace file_browser {

// A flow kind with the kinds that follow it, in order. Side successors are followed only when
// pending work is cleared, never when new work is made. Built fresh on every lookup.
struct FlowNode
{
    FlowKind kind = FlowEnd;
    QList<FlowKind> successors;
    QList<FlowKind> sideSuccessors;
};

} // namespace file_browser
