#pragma once

// Stores value in member and emits the object's change signal, only when the value differs
// (texts compared case-sensitively). True when it changed.
template <class Object, class Value>
bool ZuSC_SetAndNotify(Object *object, Value &member, const Value &value, void (Object::*changed)())
{
    if (member == value)
        return false;
    member = value;
    emit (object->*changed)();
    return true;
}
