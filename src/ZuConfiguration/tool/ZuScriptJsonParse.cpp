#include "ZuScriptJsonParse.h"

#include "ZuScriptGuardKit.h"
#include "ZuScriptGuards.h"
#include "ZuScriptTimeLimit.h"

#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValueIterator>

#include <functional>

namespace zuconfiguration {

namespace {

// Characters read, or members made, between two checks of the limit.
constexpr int kStepsPerCheck = 256 * 1024;

const QString kNotJson = QStringLiteral("Unable to parse JSON string");

// The blanks the engine's JSON parser skips.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

bool isOpen(QChar c)
{
    return c == QLatin1Char('[') || c == QLatin1Char('{');
}

int skipBlank(const QString &text, int i)
{
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    return i;
}

// The end of the string literal that starts at i, or -1.
int stringEnd(const QString &text, int i)
{
    for (++i; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return -1;
}

// The end of the number or word that starts at i.
int wordEnd(const QString &text, int i)
{
    while (i < text.size() && !isBlank(text.at(i)) && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char(']')
           && text.at(i) != QLatin1Char('}') && text.at(i) != QLatin1Char(':')) {
        ++i;
    }
    return i;
}

// The end of the object or array that starts at i and is no longer than ChunkLength, or -1.
int shortContainerEnd(const QString &text, int i)
{
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            i = stringEnd(text, i);
            if (i < 0)
                return -1;
            continue;
        }
        if (isOpen(c))
            ++depth;
        else if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            return i + 1;
        ++i;
    }
    return -1;
}

// Makes the result of a long text: the objects and arrays longer than ChunkLength here, one
// frame each, the rest by the native in runs of members.
class Assembly
{
public:
    Assembly(QScriptEngine *engine, QScriptValue parse, const QString &text, const ZuScriptJsonParse::Layout &layout)
        : m_engine(engine)
        , m_parse(std::move(parse))
        , m_text(text)
        , m_layout(layout)
    {
    }

    // The result; an invalid value when the run stopped or the text is no JSON (the engine then
    // holds the exception).
    QScriptValue Make();

private:
    struct Frame
    {
        QScriptValue container;
        bool array = true;
        int end = 0;      // after the closing bracket
        int next = 0;     // where the next member (or the closing bracket) is looked for
        quint32 index = 0;
        QString key;      // the key of the long member being made
        int runStart = -1; // the members not yet parsed: from here
        int runEnd = -1;   // to here
    };

    bool Fail()
    {
        m_engine->currentContext()->throwError(QScriptContext::SyntaxError, kNotJson);
        return false;
    }
    bool Due()
    {
        if (++m_steps < kStepsPerCheck / 64)
            return false;
        m_steps = 0;
        return ZuScriptTimeLimit::CheckCurrent();
    }
    QScriptValue Native(const QString &text);
    bool Open(int at);
    bool Step();
    bool Flush(Frame &frame);
    void Put(Frame &frame, const QString &key, const QScriptValue &value);

    QScriptEngine *m_engine;
    QScriptValue m_parse;
    const QString &m_text;
    const ZuScriptJsonParse::Layout &m_layout;
    QVector<Frame> m_frames;
    QScriptValue m_result;
    int m_steps = 0;
};

QScriptValue Assembly::Native(const QString &text)
{
    return m_parse.call(QScriptValue(), QScriptValueList() << QScriptValue(m_engine, text));
}

QScriptValue Assembly::Make()
{
    if (!Open(m_layout.value))
        return QScriptValue();
    while (!m_frames.isEmpty()) {
        if (Due() || !Step())
            return QScriptValue();
    }
    return m_result;
}

// A long object or array starts at at: its frame.
bool Assembly::Open(int at)
{
    Frame frame;
    frame.array = m_text.at(at) == QLatin1Char('[');
    frame.container = frame.array ? m_engine->newArray() : m_engine->newObject();
    frame.end = m_layout.longEnd.value(at);
    frame.next = skipBlank(m_text, at + 1);
    m_frames.append(frame);
    return true;
}

void Assembly::Put(Frame &frame, const QString &key, const QScriptValue &value)
{
    if (frame.array) {
        frame.container.setProperty(frame.index++, value);
        return;
    }
    // As the native makes a member: a property of the object itself (no setter of a prototype is
    // called, and "__proto__" is a member like any other), in the place of its first occurrence.
    if (key != QLatin1String("__proto__") && frame.container.property(key, QScriptValue::ResolveLocal).isValid())
        frame.container.setProperty(key, value);
    else
        frame.container.setProperty(key, value, QScriptValue::PropertyFlags());
}

// The members of the run of frame, parsed by the native as one array or object.
bool Assembly::Flush(Frame &frame)
{
    if (frame.runStart < 0)
        return true;
    const QString open = frame.array ? QStringLiteral("[") : QStringLiteral("{");
    const QString close = frame.array ? QStringLiteral("]") : QStringLiteral("}");
    const QScriptValue run = Native(open + m_text.midRef(frame.runStart, frame.runEnd - frame.runStart) + close);
    frame.runStart = frame.runEnd = -1;
    if (m_engine->hasUncaughtException())
        return false;
    if (frame.array) {
        const quint32 length = run.property(QStringLiteral("length")).toUInt32();
        for (quint32 i = 0; i < length; ++i)
            Put(frame, QString(), run.property(i));
    } else {
        for (QScriptValueIterator it(run); it.hasNext();) {
            it.next();
            Put(frame, it.name(), it.value());
        }
    }
    return true;
}

// One member of the innermost frame, or its end.
bool Assembly::Step()
{
    Frame &frame = m_frames.last();
    int i = frame.next;
    if (i >= frame.end)
        return Fail();
    if (i == frame.end - 1) {
        // The closing bracket (a comma before it is refused by the native's parse of the run,
        // or here when no run is left).
        if (!Flush(frame))
            return false;
        const QScriptValue done = frame.container;
        m_frames.removeLast();
        if (m_frames.isEmpty()) {
            m_result = done;
        } else {
            Frame &parent = m_frames.last();
            const QString key = parent.key;
            Put(parent, key, done);
        }
        return true;
    }
    const int memberStart = i;
    QString key;
    if (!frame.array) {
        if (m_text.at(i) != QLatin1Char('"'))
            return Fail();
        const int keyEnd = stringEnd(m_text, i);
        if (keyEnd < 0)
            return Fail();
        i = skipBlank(m_text, keyEnd);
        if (i >= m_text.size() || m_text.at(i) != QLatin1Char(':'))
            return Fail();
        i = skipBlank(m_text, i + 1);
        if (i >= frame.end - 1)
            return Fail();
        if (m_layout.longEnd.contains(i)) {
            const QScriptValue name = Native(m_text.mid(memberStart, keyEnd - memberStart));
            if (m_engine->hasUncaughtException())
                return false;
            key = name.toString();
        }
    }
    const int valueStart = i;
    const QChar c = m_text.at(valueStart);
    const bool longMember = isOpen(c) && m_layout.longEnd.contains(valueStart);
    int valueEnd = 0;
    if (longMember)
        valueEnd = m_layout.longEnd.value(valueStart);
    else if (isOpen(c))
        valueEnd = shortContainerEnd(m_text, valueStart);
    else if (c == QLatin1Char('"'))
        valueEnd = stringEnd(m_text, valueStart);
    else
        valueEnd = wordEnd(m_text, valueStart);
    if (valueEnd <= valueStart || valueEnd > frame.end - 1)
        return Fail();
    // After the member: a comma and another member, or the closing bracket.
    i = skipBlank(m_text, valueEnd);
    if (i < frame.end - 1) {
        if (m_text.at(i) != QLatin1Char(','))
            return Fail();
        i = skipBlank(m_text, i + 1);
        if (i >= frame.end - 1)
            return Fail();
    }
    frame.next = i;
    if (longMember) {
        // The run so far first, then the member in a frame of its own.
        if (!Flush(frame))
            return false;
        frame.key = key;
        return Open(valueStart);
    }
    // The member joins the run, which goes to the native once it is long enough.
    if (frame.runStart < 0)
        frame.runStart = memberStart;
    frame.runEnd = valueEnd;
    if (frame.runEnd - frame.runStart >= ZuScriptJsonParse::ChunkLength)
        return Flush(frame);
    return true;
}

// What the native parse does with a reviver once it has made the value, done here for every
// value (the native's own walk ends the process when a reviver has put an accessor on a member
// it has yet to reach): every member of every object and array, deepest first, is given to the
// reviver with its holder as this, and replaced by what it answers (deleted for undefined); then
// the value itself, held by a new object under the name "". As the engine's walk: an array's
// length is read again before each member (the walk ends where it meets it), an object's names
// are those it has when the walk comes to it, a member no longer there is undefined, a member is
// read and written as a script reads and writes it (through a getter and a setter the reviver
// put there, a getter without a setter being replaced by the answer), and no more than
// ZuScriptJsonParse::MaxRevivedDepth objects and arrays are open at once. The limit is checked
// before each call of the reviver.
class Revival
{
public:
    Revival(QScriptEngine *engine, QScriptValue reviver)
        : m_engine(engine)
        , m_kit(ZuScriptGuardKit::Of(engine))
        , m_reviver(std::move(reviver))
    {
    }

    // The value as the reviver leaves it; an invalid value when the run stopped or the reviver
    // threw (the engine then holds the exception).
    QScriptValue Walk(const QScriptValue &value);

private:
    struct Frame
    {
        QScriptValue holder;
        bool array = false;
        QScriptValue names; // an object's names
        quint32 count = 0;  // how many
        quint32 index = 0;  // the member being walked
        QString name;       // its name
    };

    bool Open(const QScriptValue &container);
    // The reviver's answer for the member of holder named name, whose value is now value.
    QScriptValue Revive(const QScriptValue &holder, const QString &name, const QScriptValue &value);

    QScriptEngine *m_engine;
    const ZuScriptGuardKit &m_kit;
    QScriptValue m_reviver;
    QVector<Frame> m_frames;
};

bool Revival::Open(const QScriptValue &container)
{
    if (m_frames.size() > ZuScriptJsonParse::MaxRevivedDepth) {
        m_engine->currentContext()->throwError(QScriptContext::RangeError, QStringLiteral("Maximum call stack size exceeded."));
        return false;
    }
    Frame frame;
    frame.holder = container;
    frame.array = container.isArray();
    if (!frame.array) {
        frame.names = m_kit.objectKeys.call(QScriptValue(), QScriptValueList{container});
        if (m_engine->hasUncaughtException())
            return false;
        frame.count = frame.names.property(m_kit.length).toUInt32();
    }
    m_frames.append(frame);
    return true;
}

QScriptValue Revival::Revive(const QScriptValue &holder, const QString &name, const QScriptValue &value)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    return m_reviver.call(holder, QScriptValueList{QScriptValue(m_engine, name), value});
}

QScriptValue Revival::Walk(const QScriptValue &value)
{
    // walked: the value of the member (or the whole) just walked, as its members left it.
    QScriptValue walked = value;
    bool memberWalked = false;
    if (value.isObject() && !Open(value))
        return QScriptValue();
    while (!m_frames.isEmpty()) {
        Frame &frame = m_frames.last();
        if (memberWalked) {
            memberWalked = false;
            const QScriptValue answer = Revive(frame.holder, frame.name, walked);
            if (m_engine->hasUncaughtException() || !answer.isValid())
                return QScriptValue();
            // An invalid value deletes the member.
            frame.holder.setProperty(frame.name, answer.isUndefined() ? QScriptValue() : answer);
            if (m_engine->hasUncaughtException())
                return QScriptValue();
            ++frame.index;
            continue;
        }
        const quint32 end = frame.array ? frame.holder.property(m_kit.length).toUInt32() : frame.count;
        if (frame.index == end) {
            walked = frame.holder;
            memberWalked = true;
            m_frames.removeLast();
            continue;
        }
        frame.name = frame.array ? QString::number(frame.index) : frame.names.property(frame.index).toString();
        QScriptValue member = frame.holder.property(frame.name, QScriptValue::ResolveLocal);
        if (m_engine->hasUncaughtException())
            return QScriptValue();
        if (!member.isValid())
            member = QScriptValue(QScriptValue::UndefinedValue);
        memberWalked = true;
        walked = member;
        if (member.isObject()) {
            memberWalked = false;
            if (!Open(member))
                return QScriptValue();
        }
    }
    QScriptValue holder = m_engine->newObject();
    holder.setProperty(QString(), walked);
    return Revive(holder, QString(), walked);
}

QScriptValue guardedParse(QScriptContext *context, QScriptEngine *engine)
{
    if (ZuScriptTimeLimit::CheckCurrent())
        return QScriptValue();
    const QScriptValue data = context->callee().data();
    QScriptValue parse = data.property(0);
    QScriptValue text = context->argument(0);
    if (!text.isString()) {
        text = data.property(1).call(QScriptValue(), QScriptValueList() << text);
        if (engine->hasUncaughtException())
            return text;
    }
    const QScriptValue reviver = context->argument(1);
    const QString source = text.toString();
    ZuScriptJsonParse::Layout layout;
    if (source.size() > ZuScriptJsonParse::ChunkLength) {
        layout = ZuScriptJsonParse::Read(source);
        if (layout.stopped)
            return QScriptValue();
    }
    if (source.size() > ZuScriptJsonParse::ChunkLength && !layout.valid) {
        // Its strings or brackets do not end, or it holds more than one value: the native's
        // error, before the native would make all it can of the text.
        return context->throwError(QScriptContext::SyntaxError, kNotJson);
    }
    const bool direct = source.size() <= ZuScriptJsonParse::ChunkLength
        || (source.size() <= ZuScriptJsonParse::DirectLength && layout.values <= ZuScriptJsonParse::DirectValues);
    QScriptValue value;
    if (direct) {
        value = parse.call(QScriptValue(), QScriptValueList() << text);
    } else if (layout.longEnd.size() > ZuScriptJsonParse::MaxLongContainers) {
        return context->throwError(QScriptContext::RangeError,
                                   QStringLiteral("JSON文本中超过%1个字符的对象和数组多于%2个")
                                       .arg(ZuScriptJsonParse::ChunkLength)
                                       .arg(ZuScriptJsonParse::MaxLongContainers));
    } else if (layout.longEnd.contains(layout.value)) {
        Assembly assembly(engine, parse, source, layout);
        value = assembly.Make();
    } else {
        // A text whose value is no long object or array: a long string, or a short value.
        value = parse.call(QScriptValue(), QScriptValueList() << text);
    }
    if (!value.isValid() || engine->hasUncaughtException() || !reviver.isFunction())
        return value;
    return Revival(engine, reviver).Walk(value);
}

} // namespace

ZuScriptJsonParse::Layout ZuScriptJsonParse::Read(const QString &text)
{
    Layout layout;
    QVector<int> open; // where each open bracket starts
    int steps = 0;
    int i = skipBlank(text, 0);
    layout.value = i;
    bool seenValue = false;
    while (i < text.size()) {
        if (++steps >= kStepsPerCheck) {
            steps = 0;
            if (ZuScriptTimeLimit::CheckCurrent()) {
                layout.stopped = true;
                return layout;
            }
        }
        const QChar c = text.at(i);
        if (open.isEmpty() && seenValue && !isBlank(c))
            return layout; // more than one value
        if (c == QLatin1Char('"')) {
            const int end = stringEnd(text, i);
            if (end < 0)
                return layout;
            steps += end - i;
            i = end;
            ++layout.values;
            seenValue = seenValue || open.isEmpty();
            continue;
        }
        if (isOpen(c)) {
            open.append(i);
            ++layout.values;
        } else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (open.isEmpty() || text.at(open.last()) != (c == QLatin1Char(']') ? QLatin1Char('[') : QLatin1Char('{')))
                return layout;
            const int start = open.takeLast();
            if (i + 1 - start > ChunkLength) {
                layout.longEnd.insert(start, i + 1);
                if (layout.longEnd.size() > MaxLongContainers)
                    return layout;
            }
            if (open.isEmpty())
                seenValue = true;
        } else if (!isBlank(c) && c != QLatin1Char(',') && c != QLatin1Char(':')) {
            // A number or a literal.
            const int end = wordEnd(text, i);
            steps += end - i;
            i = end;
            ++layout.values;
            seenValue = seenValue || open.isEmpty();
            continue;
        }
        ++i;
    }
    layout.valid = open.isEmpty() && seenValue;
    return layout;
}

void ZuScriptJsonParse::Install(QScriptEngine &engine)
{
    const QScriptValue global = engine.globalObject();
    QScriptValue json = global.property(QStringLiteral("JSON"));
    QScriptValue data = engine.newArray(2);
    data.setProperty(0, json.property(QStringLiteral("parse")));
    data.setProperty(1, global.property(QStringLiteral("String")));
    ZuScriptGuards::Put(engine, json, QStringLiteral("parse"), guardedParse, data);
}

} // namespace zuconfiguration
