#pragma once

#include <QScriptValue>
#include <QString>

class QScriptEngine;

namespace zuconfiguration {

// What it costs the engine to list the keys of an object at once (Object.keys and its sisters,
// for ... in, the walk of a reviver): nothing stops the list, and the engine holds about 300
// bytes for each key until it is done. A list costs little beside making its object, but for the
// indices of a long array or a String object: a String object of millions of characters is made
// at once, and an array's length costs nothing; their indices cost the list about a microsecond
// each, and more once the list is long (ListableKeys).
//
// The natives that list keys ask Refusal before the engine lists them: they are refused where the
// list would not fit in the time the run has left, or would be longer than MaxListedKeys.
//
// The keys of a long array (one longer than ZuScript::MaxArrayLength) are its elements, which
// its length bounds: an array no longer than the keys that fit is listed whatever it holds. A
// longer one is counted from samples, one at a random place in each of equal stretches, so many
// that a stretch holds at most a thirty-second of the keys that fit: what the count can miss in
// one stretch, however the elements sit, is a small part of them, and it takes many misses
// together to pass an array whose elements do not fit. One whose elements would take half as
// long again as the time left passes with a chance of about one in a hundred, twice as long one
// in a million. An array so long that more than MaxSamples samples (or more than the time left
// allows, at about 0.4 µs each) would be needed is refused.
class ZuScriptKeyListing
{
public:
    // The most keys the engine is left to list at once (about 300 MB and 2 s).
    static constexpr quint64 MaxListedKeys = 1024 * 1024;
    // The most samples taken of one array (about 50 ms).
    static constexpr quint64 MaxSamples = 128 * 1024;
    // The samples per keys that fit.
    static constexpr quint64 SamplesPerListable = 32;

    // The most keys the engine can list within remainingMs (at most MaxListedKeys): it takes
    // about 1 µs a key for the first 128 Ki, 2 µs for each beyond (the list's memory grows;
    // measured 0.8-1 µs and 1.4-1.9 µs here, the first time the keys are made).
    static quint64 ListableKeys(qint64 remainingMs);
    // The most keys the engine can list now for the run of the calling thread (MaxListedKeys
    // when the thread runs no script).
    static quint64 ListableKeys();

    // What the engine would list of an object's own keys at about a microsecond each.
    struct Keys
    {
        quint64 keys = 0;
        // An array too long to count its elements in the time left: keys is its length.
        bool uncounted = false;

        Keys &operator+=(const Keys &other);
    };
    // The keys of object (an array or a String object longer than ZuScript::MaxArrayLength;
    // none for any other): a String object's length, an array's length when it is at most
    // listable, else its elements counted from samples.
    static Keys OwnLongKeys(QScriptEngine *engine, const QScriptValue &object, quint64 listable);

    // Why what (a native, "for ... in") may not list keys now, or nothing.
    static QString Refusal(const QString &what, const Keys &keys, quint64 listable);
};

} // namespace zuconfiguration
