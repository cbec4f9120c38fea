#pragma once

#include <QObject>
#include <QScriptValue>
#include <QSet>
#include <QString>
#include <QVector>

class QScriptContext;
class QScriptEngine;

namespace zuconfiguration {

// The keys one "for ... in" of a run visits, so that the loop checks the run's limit as it goes
// and no step lists more keys at once than the run has time left for (the engine lists all keys
// of the object and its prototypes before its own loop starts, and nothing stops it). ZuScriptInstrumenter rewrites
// each such loop (ZuScriptInstrumenter::ForIn) to take its keys from a state that
// "".$zuKeys(object) makes, and to ask "".$zuMoreKeys(state) once it has taken the keys it may
// take without asking; both are functions of String.prototype that Install puts there.
//
// The state is an array (Slot), whose elements the loop reads and writes by index: an array's
// elements are its own, so no accessor a script puts on a prototype takes part. The keys are
// those the engine's loop visits, in its order: those the object and its prototypes have when
// the loop starts (none added later), each visited only while it is still in the object (a key
// deleted before its turn is passed):
//
// - for an ordinary object (and for what is no object, made one as the engine's loop makes it;
//   none for null and undefined), the engine's own loop lists them, in the script function
//   $zuKeys, which checks the limit every Window keys it lists; the loop may take Window of
//   them, then asks $zuMoreKeys, which checks the limit and gives it the next Window. Such a
//   list costs less than making its object did.
// - an array longer than ZuScript::MaxArrayLength, or a String object longer than that, anywhere
//   in the object's chain of prototypes, costs the engine's list about a microsecond or two for
//   each of its indices there, far more than making it did (a String object of millions of
//   characters is made at once). Only the engine can tell which
//   indices and named properties of its own such an object has when the loop starts, so the
//   engine's loop lists them as above, once Start has judged that it can within the time the run
//   has left (at ListedKeysPerMs, and at most MaxListedKeys keys); otherwise the loop is refused
//   with a RangeError before anything is listed.
// - a text (a String object the loop makes of a string, which has no property of its own but its
//   indices) longer than that is walked by this class instead, which $zuMoreKeys asks for Window
//   keys at a time: its indices in ascending order, then each prototype by its names (as
//   Object.keys lists them, a name once). Its keys are then given one window at a time, and a loop
//   left early costs nothing of the rest.
//
// Only an object with a "length" in its chain can be such (an array and a String object have one
// of their own); only such an object is looked at by Start, a native, whose call costs more than
// the script's own loop.
class ZuScriptKeyWalk : public QObject
{
    Q_OBJECT

public:
    // The elements of a loop's state.
    enum Slot {
        ObjectSlot,  // the object (null for null and undefined)
        NextSlot,    // the index of the next key
        EndSlot,     // the index where the keys the loop may take without asking end
        MoreSlot,    // 0 when there are no more keys, else what gives them: where they end, or a walk
        PresentSlot, // whether the key the loop took is still in the object
        KeySlot,     // that key
        FirstKeySlot // the keys
    };
    // The keys a loop takes between two checks of the limit.
    static constexpr int Window = 1024;
    // The keys of long arrays and String objects the engine is taken to list in a millisecond
    // (it lists 500 to 1000 here), and the most it is left to list for one loop.
    static constexpr quint64 ListedKeysPerMs = 250;
    static constexpr quint64 MaxListedKeys = 4 * 1024 * 1024;

    // Puts "".$zuKeys and "".$zuMoreKeys on String.prototype (read only, like the run's checks).
    static void Install(QScriptEngine &engine, QScriptValue stringPrototype);

private:
    // One object of the chain: its names, or (the text) its indices.
    struct Part
    {
        QScriptValue names; // an array of names (Object.keys), when listed
        quint32 length = 0; // the indices 0 .. length - 1, when not
        bool listed = true;
    };

    // start(object, madeOfText) for $zuKeys (object has a "length" in its chain; madeOfText: the
    // loop made it of a string): null when the engine lists the keys of object, the state of a
    // walk of this class for a long text, a RangeError when the engine could not list them in
    // the time the run has left.
    static QScriptValue Start(QScriptContext *context, QScriptEngine *engine);
    static QScriptValue MoreKeys(QScriptContext *context, QScriptEngine *engine);
    // Whether object is an array or a String object longer than ZuScript::MaxArrayLength, whose
    // list by the engine would hold about keys indices (for an array estimated from samples).
    static bool IsLong(QScriptEngine *engine, const QScriptValue &object, quint64 &keys);
    // The most keys of long objects the engine is left to list for a loop now.
    static quint64 ListableKeys();

    ZuScriptKeyWalk(QScriptEngine *engine, const QScriptValue &object);
    // The parts of the text's chain: its indices, then each prototype's names. False when the
    // engine threw while they were listed.
    bool Make();
    // The next key, or an invalid value at the end (or when the run is stopped).
    QScriptValue Next();
    bool Seen(const QString &name, int part);

    QScriptEngine *m_engine;
    QScriptValue m_object;
    QVector<Part> m_parts;
    int m_part = 0;
    quint32 m_position = 0;
    // The names of the listed parts before the current one, made when a later part lists names.
    QSet<QString> m_seen;
    int m_seenUpTo = 0;
};

} // namespace zuconfiguration
