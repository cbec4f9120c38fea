#pragma once

#include <QtGlobal>

class QScriptEngine;

namespace zuconfiguration {

// Guards of Array.prototype.join, toString and toLocaleString (and so of every array made a text:
// "" + array reads its toString), put in place by ZuScriptGuards. The engine's natives make the
// whole text at once, however long: 32 elements of 1 Mi characters each (made in microseconds)
// make 32 Mi characters, and nothing stops them. Each guard checks the run's limit, refuses the
// lengths ZuScriptGuards::LengthRefusal refuses, and takes the elements' texts as the native
// would (each element read once, in order, through its getter; undefined and null as nothing; an
// object made a text by its toString, or for toLocaleString by its own toLocaleString), adding
// up their lengths and the separators'; a text longer than MaxJoinedLength is refused with a
// RangeError before it is made.
//
// As the engine's natives: toString and toLocaleString take only an array (the native's
// TypeError for any other), join any object; an array met again while it is made a text (an
// array inside itself) gives the empty text there; join's separator is made a text before the
// length is read, "," when it is undefined.
class ZuScriptJoinGuards
{
public:
    // The longest text the guards make.
    static constexpr qint64 MaxJoinedLength = 16 * 1024 * 1024;

    static void Install(QScriptEngine &engine);
};

} // namespace zuconfiguration
