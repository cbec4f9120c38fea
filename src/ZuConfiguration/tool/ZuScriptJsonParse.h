#pragma once

#include <QHash>
#include <QScriptValue>
#include <QString>
#include <QVector>

class QScriptEngine;

namespace zuconfiguration {

// The guard of JSON.parse, put in place by ZuScriptGuards. The engine's parser makes every
// value of a text in one call (a number or a string a few tenths of a microsecond, an object or
// array about a microsecond), and nothing stops it. The guard checks the run's limit, takes the
// text as the native does, and:
//
// - leaves a text of at most ChunkLength characters, or of at most DirectLength characters with
//   at most DirectValues values (numbers, strings, literals, objects and arrays, names of members
//   counted as strings), to the native, without the reviver;
// - parses any other text here: a first pass (checked as it goes) finds the objects and arrays
//   longer than ChunkLength characters; each of them is made here, its members parsed by the
//   native in runs of at most ChunkLength characters, with a check between two, so the result
//   is the native's;
// - calls a reviver here, for a short text as for a long one, as the native would call it
//   (Revival, with a check before each call): the native's own walk ends the process when the
//   reviver has put a getter or a setter on a member the walk has yet to reach;
// - refuses with a RangeError a text with more than MaxLongContainers objects and arrays longer
//   than ChunkLength (nested that deep).
//
// A text the native would refuse is refused with the native's SyntaxError, "Unable to parse
// JSON string".
class ZuScriptJsonParse
{
public:
    static constexpr int DirectLength = 16 * 1024 * 1024;
    static constexpr int DirectValues = 64 * 1024;
    static constexpr int ChunkLength = 64 * 1024;
    static constexpr int MaxLongContainers = 64 * 1024;
    // The most objects and arrays a reviver's walk holds open, as the engine's.
    static constexpr int MaxRevivedDepth = 40000;

    static void Install(QScriptEngine &engine);

    // What the first pass learns of a text.
    struct Layout
    {
        bool valid = false;
        bool stopped = false;
        int values = 0;          // numbers, strings, literals, objects and arrays
        int value = 0;           // where the value starts (only blanks follow it)
        QHash<int, int> longEnd; // for each object or array longer than ChunkLength: its end
    };
    // Reads text through once (checking the run's limit); stops early once it has seen too many
    // long containers.
    static Layout Read(const QString &text);
};

} // namespace zuconfiguration
