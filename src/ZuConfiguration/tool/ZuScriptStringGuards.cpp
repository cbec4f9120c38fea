#include "ZuScriptStringGuards.h"

#include "ZuScriptGuardKit.h"
#include "ZuScriptGuards.h"
#include "ZuScriptRegExpMatcher.h"
#include "ZuScriptRegExpNesting.h"
#include "ZuScriptReplacement.h"
#include "ZuScriptTextSearch.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zuconfiguration {

namespace {

// Pieces pushed between two checks of the limit.
constexpr int kPiecesPerCheck = 4096;

QScriptValueList argumentsOf(QScriptContext *context)
{
    QScriptValueList arguments;
    for (int i = 0; i < context->argumentCount(); ++i)
        arguments << context->argument(i);
    return arguments;
}

// value made a text as the natives take their arguments: the engine's String, which runs an
// object's toString. False when that threw; value is then what it threw.
bool takeText(QScriptEngine *engine, const ZuScriptGuardKit &kit, QScriptValue &value)
{
    if (value.isString())
        return true;
    const bool runsCode = value.isObject();
    value = kit.string.call(QScriptValue(), QScriptValueList{value});
    return !runsCode || !engine->hasUncaughtException();
}

// value, a position or limit, as the native will read it: a primitive is left to the native
// (reading it runs nothing), an object is made a number here (its valueOf runs once, as in the
// native). False when that threw; value is then what it threw.
bool takeNumber(QScriptEngine *engine, const ZuScriptGuardKit &kit, QScriptValue &value)
{
    if (!value.isObject())
        return true;
    value = kit.number.call(QScriptValue(), QScriptValueList{value});
    return !engine->hasUncaughtException();
}

// The text the natives work on, the receiver as a text, into text; false as takeText. QtScript
// gives a native the object that stands for the global object where it is called on null (as a
// plain function is), and where it is called on the global object itself, which cannot be told
// from that: the engine's own natives take null as the text "null", which is what is taken then.
bool takeReceiver(QScriptContext *context, QScriptEngine *engine, const ZuScriptGuardKit &kit, QScriptValue &text)
{
    text = context->thisObject();
    if (text.isString())
        return true;
    if (text.isObject() && text.strictlyEquals(engine->globalObject())) {
        text = QScriptValue(engine, QStringLiteral("null"));
        return true;
    }
    return takeText(engine, kit, text);
}

// A text as the natives are called on it (QScriptValue::call would take a primitive for the
// global object), with its length, found without copying it.
struct Text
{
    Text(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &text)
        : object(engine->toObject(text))
        , length(object.property(kit.length).toInt32())
    {
    }
    QScriptValue object;
    int length;
};

int lengthOf(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &text)
{
    return Text(engine, kit, text).length;
}

// The characters the engine's search compares at most: at each start the whole pattern.
double searchWork(int starts, int patternLength)
{
    if (patternLength <= 1 || starts <= 0)
        return 0;
    return double(starts) * patternLength;
}

double integerOf(double value)
{
    return value < 0 ? std::ceil(value) : std::floor(value);
}

// A text that a regular expression made of it matches as it is.
bool isPlain(const QString &pattern)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    for (const QChar c : pattern) {
        if (special.contains(c))
            return false;
    }
    return true;
}

// A match of a text found by a linear search, matched again by the engine at its place: the
// result of exec there, with the RegExp statics set as the native's own match sets them.
QScriptValue matchedAt(const ZuScriptGuardKit &kit, const QScriptValue &receiver, const QScriptValue &pattern,
                       int position)
{
    QScriptValue global = kit.regExp.construct(QScriptValueList() << pattern << QStringLiteral("g"));
    global.setProperty(QStringLiteral("lastIndex"), position);
    return kit.exec.call(global, QScriptValueList() << receiver);
}

// An array made piece by piece, with a check of the limit now and then.
class Pieces
{
public:
    explicit Pieces(QScriptEngine *engine)
        : m_engine(engine)
        , m_array(engine->newArray())
    {
    }
    quint32 Count() const { return m_count; }
    // False once the run is stopped.
    bool Push(const QScriptValue &piece)
    {
        m_array.setProperty(m_count++, piece);
        return m_count % kPiecesPerCheck != 0 || !ZuScriptTimeLimit::CheckCurrent();
    }
    bool Push(const QString &piece) { return Push(QScriptValue(m_engine, piece)); }
    const QScriptValue &Array() const { return m_array; }

private:
    QScriptEngine *m_engine;
    QScriptValue m_array;
    quint32 m_count = 0;
};

// What a global replace or match does with each match while the native runs them; the native
// calls eachMatch (below) for each, which finds this through the innermost scope of its thread.
class EachMatchScope
{
public:
    using OnMatch = std::function<QScriptValue(QScriptContext *)>;

    EachMatchScope(QScriptEngine *engine, OnMatch onMatch);
    ~EachMatchScope();
    EachMatchScope(const EachMatchScope &) = delete;
    EachMatchScope &operator=(const EachMatchScope &) = delete;

    const QScriptValue &Function() const { return m_function; }
    static QScriptValue EachMatch(QScriptContext *context, QScriptEngine *engine);

private:
    QScriptValue m_function;
    OnMatch m_onMatch;
    EachMatchScope *m_enclosing;
};

thread_local EachMatchScope *t_eachMatch = nullptr;

EachMatchScope::EachMatchScope(QScriptEngine *engine, OnMatch onMatch)
    : m_function(engine->newFunction(EachMatch))
    , m_onMatch(std::move(onMatch))
    , m_enclosing(t_eachMatch)
{
    t_eachMatch = this;
}

EachMatchScope::~EachMatchScope()
{
    t_eachMatch = m_enclosing;
}

QScriptValue EachMatchScope::EachMatch(QScriptContext *context, QScriptEngine *)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    // Only the native of the scope's own replace gets here, unless a script took hold of the
    // function (through a caller property): it does nothing then.
    for (EachMatchScope *scope = t_eachMatch; scope; scope = scope->m_enclosing) {
        if (scope->m_function.strictlyEquals(context->callee()))
            return scope->m_onMatch(context);
    }
    return QScriptValue();
}

// The match a replace callback was given: the match, the groups, its offset, the source.
ZuScriptReplacement::Match matchOf(QScriptContext *context)
{
    ZuScriptReplacement::Match match;
    const int count = context->argumentCount();
    match.text = context->argument(0).toString();
    match.regExp = true;
    for (int i = 1; i < count - 2; ++i) {
        const QScriptValue capture = context->argument(i);
        match.captures.append(capture.isUndefined() ? QString() : capture.toString());
    }
    match.offset = context->argument(count - 2).toInt32();
    return match;
}

// Where indexOf (fromEnd false) or lastIndexOf (fromEnd true) starts in a text of length
// characters for the position it was given, as the native reads it: within 0..length, a
// position that is no number read as 0 (indexOf) or as length (lastIndexOf).
int searchStart(const QScriptValue &position, int length, bool fromEnd)
{
    if (fromEnd) {
        const double wanted = integerOf(position.toNumber());
        return std::isnan(wanted) ? length : int(qBound(0.0, wanted, double(length)));
    }
    const double wanted = position.isUndefined() ? 0 : integerOf(position.toNumber());
    return std::isnan(wanted) ? 0 : int(qBound(0.0, wanted, double(length)));
}

// indexOf or lastIndexOf of pattern in a short text from from (within 0..text.size()), as the
// native answers it.
int searchShort(const QString &text, const QString &pattern, int from, bool fromEnd)
{
    if (!fromEnd)
        return text.indexOf(pattern, from);
    if (pattern.size() > text.size())
        return -1;
    const int start = std::min(from, text.size() - pattern.size());
    return pattern.isEmpty() ? start : text.lastIndexOf(pattern, start);
}

// indexOf (fromEnd false) and lastIndexOf (fromEnd true): the arguments converted in the
// native's order (what a conversion throws is returned); a short receiver is searched here at
// once (a call of the native would cost far more than the search), a search the native does in
// little work goes to the native, a long one to the linear search.
QScriptValue guardedIndexSearch(QScriptContext *context, QScriptEngine *engine, bool fromEnd)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue receiver;
    if (!takeReceiver(context, engine, kit, receiver))
        return receiver;
    QScriptValue pattern = context->argument(0);
    if (!takeText(engine, kit, pattern))
        return pattern;
    QScriptValue position = context->argument(1);
    if (!takeNumber(engine, kit, position))
        return position;
    const Text text(engine, kit, receiver);
    const int length = text.length;
    const int from = searchStart(position, length, fromEnd);
    if (length <= ZuScriptStringGuards::ShortLength)
        return QScriptValue(searchShort(receiver.toString(), pattern.toString(), from, fromEnd));

    const int patternLength = lengthOf(engine, kit, pattern);
    const int starts = fromEnd ? std::min(from, length - patternLength) + 1 : length - from - patternLength + 1;
    if (searchWork(starts, patternLength) <= ZuScriptStringGuards::DirectSearchWork)
        return (fromEnd ? kit.lastIndexOf : kit.indexOf).call(text.object, QScriptValueList{pattern, position});
    ZuScriptTextSearch search(pattern.toString());
    const QString whole = receiver.toString();
    const int found = fromEnd ? search.LastIndexOf(whole, from) : search.IndexOf(whole, from);
    return search.Stopped() ? QScriptValue() : QScriptValue(found);
}

QScriptValue guardedIndexOf(QScriptContext *context, QScriptEngine *engine)
{
    return guardedIndexSearch(context, engine, false);
}

QScriptValue guardedLastIndexOf(QScriptContext *context, QScriptEngine *engine)
{
    return guardedIndexSearch(context, engine, true);
}

// split with a regular expression, as the native does it: the pieces between the matches, each
// followed by the match's groups; an empty match where the last piece ended makes no piece.
QScriptValue splitByRegExp(QScriptEngine *engine, const QString &text, const QScriptValue &separator, quint32 limit)
{
    ZuScriptRegExpMatcher matcher(separator, text);
    Pieces pieces(engine);
    ZuScriptRegExpMatcher::Match match;
    if (text.isEmpty() && matcher.Find(0, match))
        return pieces.Array();
    int from = 0;
    int pieceStart = 0;
    while (pieces.Count() != limit && from < text.size()) {
        if (ZuScriptTimeLimit::CheckCurrent())
            return QScriptValue();
        if (!matcher.Find(from, match))
            break;
        from = match.position + std::max(match.length, 1);
        if (match.position != pieceStart || match.length != 0) {
            if (!pieces.Push(text.mid(pieceStart, match.position - pieceStart)))
                return QScriptValue();
            pieceStart = match.position + match.length;
        }
        for (const QString &capture : qAsConst(match.captures)) {
            const QScriptValue piece =
                capture.isNull() ? QScriptValue(QScriptValue::UndefinedValue) : QScriptValue(engine, capture);
            if (!pieces.Push(piece))
                return QScriptValue();
        }
    }
    if (pieces.Count() != limit && !pieces.Push(text.mid(pieceStart)))
        return QScriptValue();
    return pieces.Array();
}

// split with a text, as the native does it: an empty separator splits into characters.
QScriptValue splitByText(QScriptEngine *engine, const QString &text, const QString &separator, quint32 limit)
{
    Pieces pieces(engine);
    int pieceStart = 0;
    if (separator.isEmpty()) {
        if (text.isEmpty())
            return pieces.Array();
        while (pieces.Count() != limit && pieceStart < text.size() - 1) {
            if (!pieces.Push(text.mid(pieceStart++, 1)))
                return QScriptValue();
        }
    } else {
        ZuScriptTextSearch search(separator);
        int found = 0;
        while (pieces.Count() != limit && (found = search.IndexOf(text, pieceStart)) >= 0) {
            if (!pieces.Push(text.mid(pieceStart, found - pieceStart)))
                return QScriptValue();
            pieceStart = found + separator.size();
        }
        if (search.Stopped())
            return QScriptValue();
    }
    if (pieces.Count() != limit && !pieces.Push(text.mid(pieceStart)))
        return QScriptValue();
    return pieces.Array();
}

// The most groups a regular expression can have: one per "(" of its source.
int groupsAtMost(const ZuScriptGuardKit &kit, const QScriptValue &regExp)
{
    return regExp.property(kit.source).toString().count(QLatin1Char('('));
}

QScriptValue guardedSplit(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue receiver;
    if (!takeReceiver(context, engine, kit, receiver))
        return receiver;
    // The native reads the limit before the separator.
    QScriptValue limitValue = context->argument(1);
    if (!takeNumber(engine, kit, limitValue))
        return limitValue;
    const quint32 limit = limitValue.isUndefined() ? 0xFFFFFFFFu : limitValue.toUInt32();
    const QScriptValue separator = context->argument(0);
    const Text text(engine, kit, receiver);
    if (separator.isRegExp()) {
        // A short text has few matches, but each is followed by its groups, which may be many.
        // (The native's limit does not bound them: it may pass the limit within a match's groups
        // and go on.)
        if (text.length <= ZuScriptStringGuards::DirectRegExpLength
            && double(text.length + 1) * (groupsAtMost(kit, separator) + 1) <= ZuScriptStringGuards::DirectPieces) {
            return kit.split.call(text.object, QScriptValueList{separator, limitValue});
        }
        return splitByRegExp(engine, receiver.toString(), separator, limit);
    }
    QScriptValue separatorText = separator;
    if (!takeText(engine, kit, separatorText))
        return separatorText;

    const int length = text.length;
    if (length <= ZuScriptStringGuards::ShortLength)
        return kit.split.call(text.object, QScriptValueList{separatorText, limitValue});
    const int separatorLength = lengthOf(engine, kit, separatorText);
    if (length <= ZuScriptStringGuards::DirectSplitLength
        && searchWork(length - separatorLength + 1, separatorLength) <= ZuScriptStringGuards::DirectSearchWork) {
        return kit.split.call(text.object, QScriptValueList{separatorText, limitValue});
    }
    return splitByText(engine, receiver.toString(), separatorText.toString(), limit);
}

// What a global replace may add to its text in all.
QString grownTooLong()
{
    return QStringLiteral("replace替换后的文本比原文多出超过%1个字符").arg(ZuScriptStringGuards::MaxReplaceGrowth);
}

// replace of a text pattern found by the linear search: the match replaced by the function's
// answer or by the replacement text, "$" references expanded in either (as the native does).
QScriptValue replaceText(QScriptEngine *engine, const ZuScriptGuardKit &kit, const QScriptValue &receiver,
                         const QScriptValue &pattern, const QScriptValue &replacement)
{
    const QString text = receiver.toString();
    const QString patternText = pattern.toString();
    ZuScriptTextSearch search(patternText);
    const int found = search.IndexOf(text, 0);
    if (search.Stopped())
        return QScriptValue();
    if (found < 0)
        return receiver;
    QScriptValue replacementText = replacement;
    if (replacement.isFunction()) {
        // Called as the native calls it; its answer is made a text.
        replacementText = kit.CallAsTheEngineCalls(replacement, kit.IsScriptFunction(replacement),
                                                   QScriptValueList{pattern, found, receiver});
        if (engine->hasUncaughtException() || !takeText(engine, kit, replacementText))
            return replacementText;
    }
    ZuScriptReplacement::Match match;
    match.text = patternText;
    match.offset = found;
    const QString replaced = text.left(found) + ZuScriptReplacement(replacementText.toString()).Expand(match, text)
        + text.midRef(found + patternText.size());
    return QScriptValue(engine, replaced);
}

// replace with a global regular expression: the native runs the matches, each replaced through
// a native of ours that checks the limit first and counts how much longer than their matches the
// replacements are in all (the native joins them all once it has run the matches, even after the
// run is stopped): the answer, and the replacements the native holds, stay within the text and
// MaxReplaceGrowth characters.
QScriptValue replaceEachMatch(QScriptEngine *engine, const ZuScriptGuardKit &kit, const Text &text,
                              const QScriptValue &receiver, const QScriptValue &pattern, const QScriptValue &replacement)
{
    const ZuScriptReplacement expansion(replacement.isFunction() ? QString() : replacement.toString());
    QString source;
    if (!replacement.isFunction() && expansion.NeedsSource())
        source = receiver.toString();
    const bool scriptFunction = kit.IsScriptFunction(replacement);
    qint64 grown = 0;
    EachMatchScope scope(engine, [&](QScriptContext *match) -> QScriptValue {
        if (!replacement.isFunction()) {
            const ZuScriptReplacement::Match matched = matchOf(match);
            const QString piece = expansion.Expand(matched, source);
            grown += piece.size() - matched.text.size();
            if (grown > ZuScriptStringGuards::MaxReplaceGrowth)
                return match->throwError(QScriptContext::RangeError, grownTooLong());
            return QScriptValue(engine, piece);
        }
        // Called as the native calls it; its answer is made a text, as the native makes it.
        QScriptValue piece = kit.CallAsTheEngineCalls(replacement, scriptFunction, argumentsOf(match));
        if (engine->hasUncaughtException() || !takeText(engine, kit, piece))
            return piece;
        grown += lengthOf(engine, kit, piece) - lengthOf(engine, kit, match->argument(0));
        if (grown > ZuScriptStringGuards::MaxReplaceGrowth)
            return match->throwError(QScriptContext::RangeError, grownTooLong());
        return piece;
    });
    return kit.replace.call(text.object, QScriptValueList{pattern, scope.Function()});
}

// The most characters the native's global replace of text puts in place of its matches, with
// the text replacement: each "$" may stand for up to all the text over all the matches (a match
// or a group), but "$`" and "$'" for up to all the text at each match.
double replacedAtMost(int length, const QString &replacement)
{
    const double matches = double(length) + 1;
    const int dollars = replacement.count(QLatin1Char('$'));
    const int wholeText = replacement.count(QLatin1String("$`")) + replacement.count(QLatin1String("$'"));
    return matches * replacement.size() + double(dollars) * length + double(wholeText) * matches * length;
}

QScriptValue guardedReplace(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue receiver;
    if (!takeReceiver(context, engine, kit, receiver))
        return receiver;
    // The native takes a replacement that is no function as a text before it reads the pattern.
    QScriptValue replacement = context->argument(1);
    if (!replacement.isFunction() && !takeText(engine, kit, replacement))
        return replacement;
    const QScriptValue pattern = context->argument(0);
    const Text text(engine, kit, receiver);
    const auto native = [&](const QScriptValue &patternValue) {
        return kit.replace.call(text.object, QScriptValueList{patternValue, replacement});
    };
    if (pattern.isRegExp()) {
        // A short text, with few matches, each of them replaced by a function (each call of a
        // function of the script checks the limit, a native's work is that of one match) or by a
        // text whose replacements are short in all; or one match, whose search is the engine's
        // own work in any case.
        if ((text.length <= ZuScriptStringGuards::DirectRegExpLength
             && (replacement.isFunction()
                 || replacedAtMost(text.length, replacement.toString()) <= ZuScriptStringGuards::DirectReplacedLength))
            || !pattern.property(kit.globalFlag).toBool()) {
            return native(pattern);
        }
        return replaceEachMatch(engine, kit, text, receiver, pattern, replacement);
    }
    QScriptValue patternText = pattern;
    if (!takeText(engine, kit, patternText))
        return patternText;
    const int length = text.length;
    if (length <= ZuScriptStringGuards::ShortLength)
        return native(patternText);
    const int patternLength = lengthOf(engine, kit, patternText);
    if (searchWork(length - patternLength + 1, patternLength) <= ZuScriptStringGuards::DirectSearchWork)
        return native(patternText);
    return replaceText(engine, kit, receiver, patternText, replacement);
}

// How match and search take a text pattern, which they make a regular expression: one that is
// plain text on a long receiver is found by the linear search (found: its first place, or -1);
// anything else goes to the native.
enum class PlainSearch { Native, Stopped, Done };

PlainSearch findPlainText(QScriptEngine *engine, const ZuScriptGuardKit &kit, const Text &text,
                          const QScriptValue &receiver, const QScriptValue &patternText, int *found)
{
    const int length = text.length;
    const int patternLength = length <= ZuScriptStringGuards::ShortLength ? 0 : lengthOf(engine, kit, patternText);
    if (searchWork(length - patternLength + 1, patternLength) <= ZuScriptStringGuards::DirectSearchWork
        || !isPlain(patternText.toString())) {
        return PlainSearch::Native;
    }
    ZuScriptTextSearch search(patternText.toString());
    *found = search.IndexOf(receiver.toString(), 0);
    return search.Stopped() ? PlainSearch::Stopped : PlainSearch::Done;
}

// match with a global regular expression: the matches collected one by one while the engine's
// replace runs them (and sets the RegExp statics as match would); null for none.
QScriptValue matchEach(QScriptEngine *engine, const ZuScriptGuardKit &kit, const Text &text,
                       const QScriptValue &regExp)
{
    bool stopped = false;
    Pieces matches(engine);
    EachMatchScope scope(engine, [&](QScriptContext *match) -> QScriptValue {
        stopped = stopped || !matches.Push(match->argument(0));
        return match->argument(0);
    });
    const QScriptValue replaced = kit.replace.call(text.object, QScriptValueList{regExp, scope.Function()});
    if (stopped || engine->hasUncaughtException())
        return replaced;
    if (matches.Count() == 0)
        return QScriptValue(QScriptValue::NullValue);
    return matches.Array();
}

QScriptValue guardedMatch(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue receiver;
    if (!takeReceiver(context, engine, kit, receiver))
        return receiver;
    const QScriptValue pattern = context->argument(0);
    const Text text(engine, kit, receiver);
    if (pattern.isRegExp()) {
        // A short text has few matches.
        if (text.length > ZuScriptStringGuards::DirectRegExpLength && pattern.property(kit.globalFlag).toBool())
            return matchEach(engine, kit, text, pattern);
        return kit.match.call(text.object, QScriptValueList{pattern});
    }
    QScriptValue patternText = pattern;
    if (!takeText(engine, kit, patternText))
        return patternText;
    // The native makes an expression of the text.
    if (ZuScriptRegExpNesting::TooDeep(patternText.toString()))
        return context->throwError(QScriptContext::SyntaxError, ZuScriptRegExpNesting::Refusal());
    int found = -1;
    switch (findPlainText(engine, kit, text, receiver, patternText, &found)) {
    case PlainSearch::Native:
        return kit.match.call(text.object, QScriptValueList{patternText});
    case PlainSearch::Stopped:
        return QScriptValue();
    case PlainSearch::Done:
        break;
    }
    if (found < 0)
        return QScriptValue(QScriptValue::NullValue);
    return matchedAt(kit, receiver, patternText, found);
}

QScriptValue guardedSearch(QScriptContext *context, QScriptEngine *engine)
{
    const ZuScriptGuardKit &kit = ZuScriptGuardKit::Of(engine);
    QScriptValue receiver;
    if (!takeReceiver(context, engine, kit, receiver))
        return receiver;
    const QScriptValue pattern = context->argument(0);
    const Text text(engine, kit, receiver);
    if (pattern.isRegExp())
        return kit.search.call(text.object, QScriptValueList{pattern});
    QScriptValue patternText = pattern;
    if (!takeText(engine, kit, patternText))
        return patternText;
    // The native makes an expression of the text.
    if (ZuScriptRegExpNesting::TooDeep(patternText.toString()))
        return context->throwError(QScriptContext::SyntaxError, ZuScriptRegExpNesting::Refusal());
    int found = -1;
    switch (findPlainText(engine, kit, text, receiver, patternText, &found)) {
    case PlainSearch::Native:
        return kit.search.call(text.object, QScriptValueList{patternText});
    case PlainSearch::Stopped:
        return QScriptValue();
    case PlainSearch::Done:
        break;
    }
    if (found >= 0)
        matchedAt(kit, receiver, patternText, found);
    return QScriptValue(found);
}

} // namespace

void ZuScriptStringGuards::Install(QScriptEngine &engine)
{
    QScriptValue stringPrototype =
        engine.globalObject().property(QStringLiteral("String")).property(QStringLiteral("prototype"));
    const auto guard = [&](const char *name, QScriptEngine::FunctionSignature function) {
        ZuScriptGuards::Put(engine, stringPrototype, QString::fromLatin1(name), function, QScriptValue());
    };
    guard("indexOf", guardedIndexOf);
    guard("lastIndexOf", guardedLastIndexOf);
    guard("split", guardedSplit);
    guard("replace", guardedReplace);
    guard("match", guardedMatch);
    guard("search", guardedSearch);
}

} // namespace zuconfiguration
