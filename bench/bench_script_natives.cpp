// What the limit's guards of the text natives, joins, JSON, Object.keys and for ... in cost a
// device script on ordinary data, beside a bare engine running the same text.
//
// One table, microseconds per operation: each row is a script that does one operation 20000 times
// in a loop (a search, a split, a replace, a parse, a join of 16 elements, a stringify, the keys
// of a small object, a for ... in over a small object, a function call, an eval; a for ... in over
// an array of 100,000 elements 10 times, the array made first);
//   guarded - ZuScript::Run of the script: rewritten, instrumented, guarded, in an engine of the
//             thread's pool (so the figure holds the run's own cost too, spread over the 20000,
//             and the check of the limit in each turn of the loop);
//   bare    - the same text, compiled once, called in a QScriptEngine without guards;
//   handed on - the same in a QScriptEngine whose String.prototype methods, Array.prototype.join
//             and toString, Object.keys, JSON.parse and JSON.stringify are natives that only
//             hand the call on to the engine's own (the receiver made an object, the arguments
//             as they came): what any native standing in for one costs in QtScript, the floor
//             of a guard.
// Contenders of a row run in turn, 5 rounds; each figure is min / median / max, with the load
// average when the row was measured. Run: bench_script_natives [text], which runs only the rows
// whose name holds the text.
#include "ZuScript.h"
#include "configuration_rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QTextStream>

#include <functional>

using namespace zuconfiguration;

namespace {

constexpr int kRounds = 5;
constexpr int kOperations = 20000;

struct Row
{
    const char *name;
    const char *operation; // one operation; "s" is a short text, "o" a small object
    int operations = kOperations;
    const char *setup = ""; // run once before the loop
};

const Row kRows[] = {
    {"none (the loop alone)", "n += s.length"},
    {"indexOf", "n += s.indexOf('k=', i % 20)"},
    {"lastIndexOf", "n += s.lastIndexOf(';')"},
    {"split by a text", "n += s.split(';').length"},
    {"split by an expression", "n += s.split(/[;=]/).length"},
    {"replace of a text", "n += s.replace('k=', 'key=').length"},
    {"replace, global, $1", "n += s.replace(/(\\w)=(\\d+)/g, '$2:$1').length"},
    {"replace, global, function", "n += s.replace(/\\d+/g, function (d) { return d * 2; }).length"},
    {"match, global", "n += s.match(/\\d+/g).length"},
    {"search", "n += s.search('t=')"},
    {"JSON.parse", "n += JSON.parse('{\"a\":[1,2,{\"b\":\"c\"}],\"d\":true}').a.length"},
    {"JSON.parse with a reviver",
     "n += JSON.parse('{\"a\":[1,2,{\"b\":\"c\"}],\"d\":true}', function (k, v) { return v; }).a.length"},
    {"join", "n += a.join(',').length"},
    {"an array made a text", "n += ('' + a).length"},
    {"JSON.stringify", "n += JSON.stringify({a: [1, 2, {b: 'c'}], d: true}).length"},
    {"JSON.stringify, indented", "n += JSON.stringify({a: [1, 2, {b: 'c'}], d: true}, null, 2).length"},
    {"Object.keys", "n += Object.keys(o).length"},
    {"for ... in", "for (var k in o) n += o[k]"},
    {"for ... in over {a: 1}", "for (var k in {a: 1}) n++"},
    {"for ... in over 100,000 elements (10 a run)", "for (var k in big) n++", 10,
     "var big = []; for (var j = 0; j < 100000; j++) big.push(j);\n"},
    {"object literal with a getter", "var g = {get a() { return i; }}; n += g.a"},
    {"Object.defineProperty with a getter",
     "Object.defineProperty(d, 'x', {get: function () { return 1; }, configurable: true}); n += d.x", kOperations,
     "var d = {};\n"},
    {"__defineGetter__", "d.__defineGetter__('x', f); n += d.x", kOperations,
     "var d = {}, f = function () { return 1; };\n"},
    {"new RegExp of a text", "n += new RegExp('k=(\\\\d+)').exec(s)[1].length"},
    {"function call", "n += add(i, 1)", kOperations, "function add(a, b) { return a + b; }\n"},
    {"direct eval", "n += eval('i + 1')"},
    {"direct eval in a function", "n += plus(i)", kOperations, "function plus(a) { return eval('a + 1'); }\n"},
    {"direct eval of a loop", "n += eval('var t = 0; for (var j = 0; j < 10; j++) t += j; t')"},
    {"indirect eval", "n += (0, eval)('1 + 1')"},
};

const QString kPrelude = QStringLiteral(
    "var s = 'a=1;b=22;k=333;t=4444;z=55555;q=6', o = {a: 1, b: 2, c: 3, d: 4, e: 5}, n = 0;\n"
    "var a = [1, 22, 333, 4444, 'x', 'yy', 7, 8, 9, 10, 11, 12, 13, 14, 15, 16];\n");

QString scriptOf(const Row &row)
{
    return kPrelude + QString::fromLatin1(row.setup)
        + QStringLiteral("for (var i = 0; i < %1; i++) { %2; }\nreturn n;")
              .arg(row.operations)
              .arg(QString::fromLatin1(row.operation));
}

double microsecondsPerOperation(const std::function<QString()> &run, const QString &expected, int operations)
{
    QElapsedTimer timer;
    timer.start();
    const QString answer = run();
    const double us = timer.nsecsElapsed() / 1000.0 / operations;
    if (answer != expected)
        qFatal("the runs disagree: %s, %s", qPrintable(answer), qPrintable(expected));
    return us;
}

// A native that hands its call on to the engine's own, kept in its data.
QScriptValue handOn(QScriptContext *context, QScriptEngine *engine)
{
    QScriptValueList arguments;
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments << context->argument(i);
    return context->callee().data().call(engine->toObject(context->thisObject()), arguments);
}

void putHandingOn(QScriptEngine &engine)
{
    const QScriptValue global = engine.globalObject();
    QScriptValue stringPrototype = global.property(QStringLiteral("String")).property(QStringLiteral("prototype"));
    QScriptValue arrayPrototype = global.property(QStringLiteral("Array")).property(QStringLiteral("prototype"));
    QScriptValue object = global.property(QStringLiteral("Object"));
    QScriptValue json = global.property(QStringLiteral("JSON"));
    const auto put = [&](QScriptValue holder, const char *name) {
        QScriptValue function = engine.newFunction(handOn);
        function.setData(holder.property(QString::fromLatin1(name)));
        holder.setProperty(QString::fromLatin1(name), function);
    };
    for (const char *name : {"indexOf", "lastIndexOf", "split", "replace", "match", "search"})
        put(stringPrototype, name);
    for (const char *name : {"join", "toString"})
        put(arrayPrototype, name);
    put(object, "keys");
    put(json, "parse");
    put(json, "stringify");
}

// The script's function in engine, compiled once.
QScriptValue compiled(QScriptEngine &engine, const QString &source, const char *row)
{
    engine.evaluate(QScriptProgram(QStringLiteral("f = function() { ") + source + QStringLiteral("\n}")));
    if (engine.hasUncaughtException())
        qFatal("%s: %s", row, qPrintable(engine.uncaughtException().toString()));
    return engine.globalObject().property(QStringLiteral("f"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "one operation, microseconds (min / median / max of " << kRounds << " rounds; " << kOperations
        << " operations a run unless the row says)\n";
    out << "operation | guarded | bare | handed on | guarded / bare | handed on / bare (medians) | load\n";
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Row &row : kRows) {
        if (!QString::fromLatin1(row.name).contains(only))
            continue;
        const QString source = scriptOf(row);
        QScriptEngine bare;
        QScriptValue function = compiled(bare, source, row.name);
        const QString expected = function.call().toString();
        QScriptEngine handingOn;
        putHandingOn(handingOn);
        QScriptValue handedOnFunction = compiled(handingOn, source, row.name);

        const QVector<QVector<double>> figures = zubench::Interleave(
            kRounds, {[&] {
                          return microsecondsPerOperation(
                              [&] {
                                  ZuScript script(nullptr, nullptr, false, false);
                                  return script.Run(source).toString();
                              },
                              expected, row.operations);
                      },
                      [&] {
                          return microsecondsPerOperation([&] { return function.call().toString(); }, expected,
                                                          row.operations);
                      },
                      [&] {
                          return microsecondsPerOperation([&] { return handedOnFunction.call().toString(); },
                                                          expected, row.operations);
                      }});
        const zubench::Stats guarded = zubench::StatsOf(figures.at(0));
        const zubench::Stats plain = zubench::StatsOf(figures.at(1));
        const zubench::Stats handedOn = zubench::StatsOf(figures.at(2));
        out << row.name << " | " << zubench::Format(guarded, 2) << " | " << zubench::Format(plain, 2) << " | "
            << zubench::Format(handedOn, 2) << " | " << QString::number(guarded.median / plain.median, 'f', 1) << " | "
            << QString::number(handedOn.median / plain.median, 'f', 1) << " | " << zubench::LoadAverage() << "\n";
        out.flush();
    }
    return 0;
}
