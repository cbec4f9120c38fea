/*
 * Supplies JavaScript sources that outlast a run's time limit, as a list for data-driven tests and
 * by single name. The names serve both as labels of test rows and as lookup keys, so they have to
 * stay unique: the lookup answers the first match.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace zutest {

// Scripts that never end by themselves, one per shape a loop can take: name and source. Each
// must be stopped at the run's time limit.
inline QList<QPair<QString, QString>> RunawayScripts()
{
    // Some shapes are finite but far too long to wait for: fib(60) needs about 5 * 10^12 calls,
    // and setting x to 30 runs the setter 2^31 - 1 times, as each run above 0 starts two more. The
    // catching shapes swallow an exception thrown into them and carry on; a continue inside
    // finally even discards one that is still pending.
    return {
        {QStringLiteral("empty while"), QStringLiteral("while (true) {}")},
        {QStringLiteral("empty for"), QStringLiteral("for (;;) {}")},
        {QStringLiteral("do {} while"), QStringLiteral("do {} while (true);")},
        {QStringLiteral("empty statement"), QStringLiteral("while (true);")},
        {QStringLiteral("waiting for bytes"), QStringLiteral("while (Package.GetSize() < 1000) {}")},
        {QStringLiteral("loop with a body"), QStringLiteral("var i = 0; while (true) { i++; }")},
        {QStringLiteral("labelled continue"), QStringLiteral("outer: for (;;) { continue outer; }")},
        {QStringLiteral("loop around a call that never returns"),
         QStringLiteral("function wait() { while (true) {} }\nfor (;;) { wait(); }")},
        {QStringLiteral("recursive function"),
         QStringLiteral("function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nreturn fib(60);")},
        {QStringLiteral("recursion that catches"),
         QStringLiteral("function again() { try { again(); } catch (e) {} again(); }\nagain();")},
        {QStringLiteral("recursion in a setter"),
         QStringLiteral("var o = { set x(n) { if (n > 0) { this.x = n - 1; this.x = n - 1; } } };\no.x = 30;")},
        {QStringLiteral("function expression"),
         QStringLiteral("var deep = function (n) { return n ? deep(n - 1) + deep(n - 1) : 1; };\nreturn deep(60);")},
        {QStringLiteral("loop that catches"),
         QStringLiteral("for (;;) { try { while (true) {} } catch (e) {} finally { continue; } }")},
        {QStringLiteral("loop in eval"), QStringLiteral("eval('while (true) {}');")},
        {QStringLiteral("loop in a callback"), QStringLiteral("[1, 2].sort(function () { for (;;) {} });")},
        {QStringLiteral("recursion under a with that names the check"),
         QStringLiteral("var o = {}; o['$zu' + 'Check'] = Math.abs;\n"
                        "with (o) { var r = function (n) { return n < 2 ? n : r(n - 1) + r(n - 2); }; r(60); }")},
        {QStringLiteral("recursion after the check is overwritten"),
         QStringLiteral("String.prototype['$zu' + 'Check'] = Math.abs;\n"
                        "function r(n) { return n < 2 ? n : r(n - 1) + r(n - 2); }\nr(60);")},
    };
}

// The source of the runaway script of that name.
inline QString RunawayScript(const QString &name)
{
    for (const auto &shape : RunawayScripts()) {
        if (shape.first == name)
            return shape.second;
    }
    // An unknown name gives a null string rather than an error, so a shape renamed above has to be
    // renamed at its callers too, such as the test asking for "recursive function".
    return QString();
}

} // namespace zutest
