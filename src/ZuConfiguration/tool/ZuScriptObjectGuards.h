#pragma once

class QScriptEngine;

namespace zuconfiguration {

// Guards of the Object functions that have the engine list an object's own keys at once:
// Object.keys and Object.getOwnPropertyNames (of their argument), Object.defineProperties and
// Object.create (of the properties they are given, where the native would list them). Put in
// place by ZuScriptGuards. Each checks the run's limit and refuses with a RangeError a list the
// engine could not make in the time the run has left (ZuScriptKeyListing), before it starts;
// otherwise it calls the native with its arguments as they came.
class ZuScriptObjectGuards
{
public:
    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
