#pragma once

#include <QObject>
#include <QScriptValue>
#include <QSet>
#include <QString>
#include <QVector>

class QScriptContext;
class QScriptEngine;

namespace zuconfiguration {

// The keys one "for ... in" of a run visits, taken one at a time, so that the loop checks the
// run's limit at each key and no step walks a large set at once (the engine lists all keys of
// the object and its prototypes before its own loop starts, and nothing stops it).
// ZuScriptInstrumenter rewrites each such loop to ask "".$zuKeys(object) for a walk, then
// "".$zuNextKey(walk) before each turn; both are natives of String.prototype that
// ZuScriptGuards puts there.
//
// The keys are those the engine's loop visits, in its order: at the start, the enumerable names
// of the object (made an object as the loop does; none for null and undefined) and then of each
// prototype, a name once, each as the engine lists it (Object.keys), and a key is visited only
// while it is still in the object, so one deleted before its turn is passed. An array longer
// than ZuScript::MaxArrayLength whose elements are mostly there, or a String object longer than
// that (which the engine can only list with all its indices, about a microsecond each), is walked
// index by index instead, in ascending order, up to its length at the start (an index of an array
// that a turn of the loop adds below that length is visited too); its named properties of its own
// are then not visited.
class ZuScriptKeyWalk : public QObject
{
    Q_OBJECT

public:
    // "".$zuKeys(object) and "".$zuNextKey(walk) (which answers whether there is a next key and
    // puts it into walk.key; the loop passes a key that is no longer in walk.object).
    static QScriptValue Keys(QScriptContext *context, QScriptEngine *engine);
    static QScriptValue NextKey(QScriptContext *context, QScriptEngine *engine);

    // What a walk uses of the engine as it was made (a run may replace the globals): put into
    // the data of the two natives.
    static QScriptValue Kit(QScriptEngine &engine);

private:
    // One object of the chain: its names, or its indices.
    struct Part
    {
        QScriptValue names; // an array of names (Object.keys), when listed
        quint32 length = 0; // the indices 0 .. length - 1, when not
        bool listed = true;
    };

    ZuScriptKeyWalk(QScriptEngine *engine, const QScriptValue &kit, const QScriptValue &object);
    // False when the engine threw while the walk was made.
    bool Make();
    // The next key, or an invalid value at the end (or when the run is stopped).
    QScriptValue Next();
    bool IsHuge(const QScriptValue &object, quint32 &length) const;
    bool Seen(const QString &name, int part);

    QScriptEngine *m_engine;
    // Object.keys, Object.prototype.hasOwnProperty and toString.
    mutable QScriptValue m_keys;
    mutable QScriptValue m_hasOwn;
    mutable QScriptValue m_classOf;
    QScriptValue m_object;
    QVector<Part> m_parts;
    int m_part = 0;
    quint32 m_position = 0;
    // The names of the listed parts before the current one, made when a later part lists names.
    QSet<QString> m_seen;
    int m_seenUpTo = 0;
};

} // namespace zuconfiguration
