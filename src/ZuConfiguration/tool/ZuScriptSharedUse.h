#pragma once

#include "zuconfiguration_global.h"

#include <QSet>
#include <QString>

namespace zuconfiguration {

// Tells, from a script's text alone, whether its run may change objects that runs of one engine
// share (the built-in objects and the original global object; see ZuScriptEngine). It answers
// false only for a text that cannot reach them, and only when the token scan could follow the
// whole text (ZuScriptTokenizer::Unsure): no name of the shared global object (sharedNames:
// Math, Object, eval, ...), none of this, arguments, with, Function, delete, prototype,
// __proto__, constructor, call, apply, bind, callee, caller, the accessor and
// property-definition functions and getPrototypeOf, no escaped name, no computed member access
// (x[...]), no assignment, increment or for-in to a member (x.y = ...), and no member named like
// a built-in property that holds an object or function (objectMembers: push, concat, ...) unless
// it is called at once (x.push(...)). Anything else may change them: its runs are followed by
// the engine's full comparison.
class ZUCONFIGURATION_EXPORT ZuScriptSharedUse
{
public:
    static bool MayChange(const QString &text, const QSet<QString> &sharedNames,
                          const QSet<QString> &objectMembers);
};

} // namespace zuconfiguration
