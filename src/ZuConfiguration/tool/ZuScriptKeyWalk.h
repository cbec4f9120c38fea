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
// and no step lists a huge set of keys at once (the engine lists all keys of the object and its
// prototypes before its own loop starts, and nothing stops it). ZuScriptInstrumenter rewrites
// each such loop (ZuScriptInstrumenter::ForIn) to take its keys from a state that
// "".$zuKeys(object) makes, and to ask "".$zuMoreKeys(state) once it has taken the keys it may
// take without asking; both are functions of String.prototype that Install puts there.
//
// The state is an array (Slot), whose elements the loop reads and writes by index: an array's
// elements are its own, so no accessor a script puts on a prototype takes part. The keys are
// those the engine's loop visits, in its order, a key being visited only while it is still in
// the object (a key deleted before its turn is passed):
//
// - for an ordinary object (and for what is no object, made one as the engine's loop makes it;
//   none for null and undefined), the engine's own loop lists them, in the script function
//   $zuKeys, which checks the limit every Window keys it lists; the loop may take Window of
//   them, then asks $zuMoreKeys, which checks the limit and gives it the next Window. Such a
//   list costs less than making its object did.
// - an array longer than ZuScript::MaxArrayLength whose elements are mostly there, or a String
//   object longer than that, anywhere in the object's chain of prototypes (the engine could list
//   it only with all its indices, about a microsecond each), makes the walk one of this class,
//   which $zuMoreKeys asks for Window keys at a time: each object of the chain by its names, but
//   such an array or String object index by index, in ascending order, up to its length at the
//   start (an index of an array that a turn of the loop adds below that length is visited too);
//   its named properties of its own are then not visited. Only an object with a "length" in its
//   chain can be such (an array and a String object have one of their own); only such an object
//   is looked at by Start, a native, whose call costs more than the script's own loop.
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

    // Puts "".$zuKeys and "".$zuMoreKeys on String.prototype (read only, like the run's checks).
    static void Install(QScriptEngine &engine, QScriptValue stringPrototype);

private:
    // One object of the chain: its names, or its indices.
    struct Part
    {
        QScriptValue names; // an array of names (Object.keys), when listed
        quint32 length = 0; // the indices 0 .. length - 1, when not
        bool listed = true;
    };

    // start(object) for $zuKeys: null when the engine may list the keys of object (an object
    // with a "length" in its chain), else the state of a walk of this class.
    static QScriptValue Start(QScriptContext *context, QScriptEngine *engine);
    static QScriptValue MoreKeys(QScriptContext *context, QScriptEngine *engine);
    // Whether object could only be listed with all its indices (its length then in length).
    static bool IsHuge(QScriptEngine *engine, const QScriptValue &object, quint32 &length);

    ZuScriptKeyWalk(QScriptEngine *engine, const QScriptValue &object);
    // False when the engine threw while the walk was made.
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
