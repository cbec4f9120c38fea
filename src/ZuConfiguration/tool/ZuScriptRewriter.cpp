/*
 * Rewrites script text in passes, each working on what the one before it left. Rewrite refuses
 * reserved names, binds the known names, moves bracket texts into globals if asked, renames the
 * Package calls, and then replaces property names: ScanNames takes those made of name characters,
 * RewriteOtherNames the rest. The passes share m_bindings, where the lowest order wins, and
 * m_result.globals, which grows as values are first needed. The caller has to set those globals in
 * the engine before running the text.
 */
#include "ZuScriptRewriter.h"

#include "ZuException.h"
#include "ZuIPropertyLooper.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptTokenizer.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIProperty.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QRegularExpression>

#include <functional>

namespace zuconfiguration {

namespace {

const QString kObjectName = QStringLiteral("ZuScript");

// Characters a name is made of, as the scanner sees them: letters, digits, "_", "$" and ".".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

// Decides which pass handles a name: one such as "Tank-1" would be cut at "-" by ScanNames, so it
// is left to RewriteOtherNames.
bool isScannable(const QString &name)
{
    for (const QChar c : name) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

// Visits properties in order and keeps their identifiers.
class PropertyLooper : public ZuIPropertyLooper
{
public:
    explicit PropertyLooper(QList<QPair<QString, ZuIProperty *>> &properties)
        : m_properties(properties)
    {
    }

    bool OnProperty(ZuIProperty &property) override
    {
        // The pointer is borrowed: GlobalFor reads the property later, so it has to live until
        // Rewrite returns.
        m_properties.append(qMakePair(property.GetIdentify().ToString(), &property));
        return true;
    }

private:
    QList<QPair<QString, ZuIProperty *>> &m_properties;
};

// The text with every match of pattern replaced by what replacement makes of it.
QString replaceMatches(const QString &text, const QRegularExpression &pattern,
                       const std::function<QString(const QRegularExpressionMatch &)> &replacement)
{
    // Matches are found in text, not in out, so what a replacement puts in is not searched again
    // in the same pass.
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(last, match.capturedStart() - last);
        out += replacement(match);
        last = match.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

// Leaves the call open; the caller adds the value and ");".
QString setValueCall(const QString &name)
{
    return kObjectName + QStringLiteral(".SetValue(") + ZuFieldTraits<QString>::ToQuoteString(name)
        + QStringLiteral(", ");
}

// "Package.Push(" and its sisters, whole words only.
QString rewritePackageOperations(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![\\w$.])Package\\.(GetSize|Push|Get|Set|Reset|Assign)\\s*\\("),
        QRegularExpression::UseUnicodePropertiesOption);
    if (!text.contains(QLatin1String("Package")))
        return text;
    return replaceMatches(text, pattern, [](const QRegularExpressionMatch &match) {
        const QString operation = match.captured(1);
        // GetSize is the one name that does not simply take "Byte" at its end: "Push" becomes
        // "PushByte", but "GetSize" becomes "GetByteSize".
        const QString method = operation == QLatin1String("GetSize") ? QStringLiteral("GetByteSize")
                                                                      : operation + QStringLiteral("Byte");
        // The match took the "(" along with the spaces before it, so it is written again here.
        return kObjectName + QLatin1Char('.') + method + QLatin1Char('(');
    });
}

} // namespace

// Reads nothing yet. Either pointer may be null and then adds no names; otherwise the object has
// to outlive the calls to Rewrite.
ZuScriptRewriter::ZuScriptRewriter(const IOArguments &arguments, ZuIWorkSite *workSite, ZuIDevice *device,
                                   bool ioCalls)
    : m_arguments(arguments)
    , m_workSite(workSite)
    , m_device(device)
    , m_ioCalls(ioCalls)
{
}

ZuScriptRewriter::Result ZuScriptRewriter::Rewrite(const QString &source)
{
    // Looks at the untouched source, since the later passes put "$zu" names of their own into the
    // text.
    const QString reserved = ZuScriptInstrumenter::ReservedNameIn(source);
    if (!reserved.isEmpty())
        throw ZuException(QStringLiteral("执行脚本失败：脚本不能使用保留的名字%1").arg(reserved));
    // Starts afresh, so one rewriter can take several sources and each gets new snapshots and its
    // own numbering.
    m_result = Result();
    m_bindings.clear();
    m_otherNames.clear();
    m_nextOrder = 0;
    CollectNames();

    // Brackets go first: their content moves into globals, out of reach of the passes that would
    // rewrite names inside it.
    QString text = m_ioCalls ? BracketsToCalls(source) : source;
    text = rewritePackageOperations(text);
    if (!m_bindings.isEmpty()) {
        QString scanned;
        scanned.reserve(text.size() + text.size() / 4);
        ScanNames(text, 0, text.size(), true, scanned);
        text = RewriteOtherNames(scanned);
    }
    m_result.text = text;
    return m_result;
}

QScriptValue ZuScriptRewriter::ValueOf(const ZuField<QString, QJsonObject> &field)
{
    const ZuFieldPtr copy(field.Clone());
    int type = -1;
    try {
        type = copy->GetType();
    } catch (const ZuException &) {
        // A field that cannot tell its type is handed over as text through the default case.
        type = -1;
    }
    const void *value = copy->GetValuePtr();
    // Each case has to read through the pointer type that belongs to its kind; the number then
    // becomes a double, as script numbers are.
    switch (type) {
    case LongProperty:
        return QScriptValue(double(*static_cast<const long *>(value)));
    case IntProperty:
        return QScriptValue(double(*static_cast<const int *>(value)));
    case DoubleProperty:
        return QScriptValue(*static_cast<const double *>(value));
    case FloatProperty:
        return QScriptValue(double(*static_cast<const float *>(value)));
    case ShortProperty:
        return QScriptValue(double(*static_cast<const short *>(value)));
    default:
        return QScriptValue(copy->ToString());
    }
}

// The sequence of calls here is the precedence: AddName numbers bindings as they come and keeps
// the first of equal names. An argument with the same identifier as a work site property therefore
// hides that property.
void ZuScriptRewriter::CollectNames()
{
    QList<QPair<QString, ZuIProperty *>> siteProperties;
    QList<QPair<QString, ZuIProperty *>> deviceProperties;
    if (m_workSite) {
        PropertyLooper looper(siteProperties);
        m_workSite->LoopProperty(looper);
    }
    if (m_device) {
        PropertyLooper looper(deviceProperties);
        m_device->LoopProperty(looper);
    }

    // Full identifiers.
    for (const auto &argument : m_arguments)
        AddName(argument.first.ToString(), nullptr, argument.second);
    for (const auto &property : qAsConst(siteProperties))
        AddName(property.first, property.second, ZuFieldPtr());
    for (const auto &property : qAsConst(deviceProperties))
        AddName(property.first, property.second, ZuFieldPtr());

    // Relative to the work site, then to the device.
    if (m_workSite)
        AddRelativeNames(m_workSite->GetIdentify().ToString(), siteProperties);
    if (m_device)
        AddRelativeNames(m_device->GetIdentify().ToString(), deviceProperties);
}

void ZuScriptRewriter::AddRelativeNames(const QString &parentText,
                                        const QList<QPair<QString, ZuIProperty *>> &properties)
{
    const ZuIdentify parent(parentText);
    // Arguments come before properties here too, so a value handed in also wins under its relative
    // name.
    for (const auto &argument : m_arguments) {
        if (parent.Contains(argument.first))
            AddName(argument.first.CutParent(parent).ToString(), nullptr, argument.second);
    }
    for (const auto &property : properties) {
        const ZuIdentify id(property.first);
        if (parent.Contains(id))
            AddName(id.CutParent(parent).ToString(), property.second, ZuFieldPtr());
    }
}

void ZuScriptRewriter::AddName(const QString &name, ZuIProperty *property, const ZuFieldPtr &argument)
{
    if (name.isEmpty() || m_bindings.contains(name))
        return;
    Binding binding;
    binding.order = m_nextOrder++;
    binding.property = property;
    binding.argument = argument;
    m_bindings.insert(name, binding);
    // The name stays in m_bindings as well, where RewriteOtherNames looks up its binding.
    if (!isScannable(name))
        m_otherNames.append(name);
}

QString ZuScriptRewriter::GlobalFor(Binding &binding)
{
    // The value is fetched at the first read and the global reused after that, so all reads
    // through one binding see the same snapshot. A full and a relative name of one property are
    // two bindings with a global each.
    if (binding.global.isEmpty()) {
        const ZuFieldPtr value = binding.property ? binding.property->CloneValueField() : binding.argument;
        // The number is the place in globals, which bracket texts share: after two bracket pairs
        // the first value is "$zuValue3".
        binding.global = QStringLiteral("$zuValue") + QString::number(m_result.globals.size() + 1);
        m_result.globals.append(qMakePair(binding.global, ValueOf(*value)));
    }
    return binding.global;
}

QString ZuScriptRewriter::BracketsToCalls(const QString &text)
{
    static const QRegularExpression brackets(QStringLiteral("\\[([\\s\\S]*?)\\]"));
    if (!text.contains(QLatin1Char('[')))
        return text;
    return replaceMatches(text, brackets, [this](const QRegularExpressionMatch &match) {
        const QString global = QStringLiteral("$zuCall") + QString::number(m_result.globals.size() + 1);
        // Kept as a value rather than a literal in the script, so quotes and line breaks in it
        // need no escaping.
        m_result.globals.append(qMakePair(global, QScriptValue(match.captured(1))));
        return kObjectName + QStringLiteral(".CallIO(") + global + QLatin1Char(')');
    });
}

// Tries the text from start up to each "." and up to the end of the run; the lowest order wins,
// not the longest name. For "A.B.C" the candidates are "A", "A.B" and "A.B.C"; if "A.B" was bound
// before "A.B.C", it is chosen and ".C" remains.
const ZuScriptRewriter::Binding *ZuScriptRewriter::BestBindingAt(const QString &text, int start, int runEnd,
                                                                 int &nameEnd) const
{
    const Binding *best = nullptr;
    auto consider = [&](int end) {
        if (end <= start)
            return;
        const auto it = m_bindings.constFind(text.mid(start, end - start));
        if (it != m_bindings.constEnd() && (!best || it->order < best->order)) {
            best = &*it;
            nameEnd = end;
        }
    };
    for (int k = start + 1; k < runEnd; ++k) {
        if (text.at(k) == QLatin1Char('.'))
            consider(k);
    }
    // A quote straight after the run rules out the whole run, but not a shorter name that ends at
    // a ".".
    if (runEnd >= text.size() || text.at(runEnd) != QLatin1Char('"'))
        consider(runEnd);
    return best;
}

// Appends the rewritten range from..to to out. It gets the whole text with bounds, not a cut-out
// piece, so the checks of neighbouring characters also work at the edges. The recursion goes one
// level deep, because the inner call passes allowAssign as false.
void ZuScriptRewriter::ScanNames(const QString &text, int from, int to, bool allowAssign, QString &out)
{
    int i = from;
    while (i < to) {
        if (!isNameChar(text.at(i))) {
            out += text.at(i);
            ++i;
            continue;
        }
        int runEnd = i;
        // "." counts as a name character, so "x.temp" is one run tried from its start, and "temp"
        // inside it is not found.
        while (runEnd < to && isNameChar(text.at(runEnd)))
            ++runEnd;
        int nameEnd = runEnd;
        const Binding *found = nullptr;
        if (i == 0 || text.at(i - 1) != QLatin1Char('"'))
            found = BestBindingAt(text, i, runEnd, nameEnd);
        if (!found) {
            out += text.midRef(i, runEnd - i);
            i = runEnd;
            continue;
        }

        // If just the front of the run is bound, the "=" belongs to the member behind it, so the
        // name is treated as a read.
        if (allowAssign && nameEnd == runEnd) {
            int j = runEnd;
            while (j < to && text.at(j).isSpace())
                ++j;
            const bool isAssignment = j < to && text.at(j) == QLatin1Char('=')
                && (j + 1 >= text.size() || text.at(j + 1) != QLatin1Char('='));
            // The search skips one character after "=", so a value has at least one, as the
            // pattern in RewriteOtherNames also demands.
            const int end = isAssignment ? text.indexOf(QLatin1Char(';'), j + 2) : -1;
            if (end >= 0 && end < to) {
                // No global is made for the target, so a property that is just written is not
                // read. For "temp = other;" the value " other" is scanned on its own and becomes a
                // global.
                out += setValueCall(text.mid(i, nameEnd - i));
                ScanNames(text, j + 1, end, false, out);
                out += QStringLiteral(");");
                i = end + 1;
                continue;
            }
        }

        out += GlobalFor(m_bindings[text.mid(i, nameEnd - i)]);
        out += text.midRef(nameEnd, runEnd - nameEnd);
        i = runEnd;
    }
}

// Handles one name after another in binding order, so where two could match the same text the
// earlier binding takes it.
QString ZuScriptRewriter::RewriteOtherNames(QString text)
{
    for (const QString &name : qAsConst(m_otherNames)) {
        if (!text.contains(name))
            continue;
        const QString escaped = QRegularExpression::escape(name);
        // A "." may follow but not precede the name, so a member access on the value is kept, as
        // in BestBindingAt.
        const QString whole = QStringLiteral("(?<![\\w$.\"])") + escaped + QStringLiteral("(?![\\w$\"])");
        const QRegularExpression assignment(whole + QStringLiteral("\\s*=(?!=)([\\s\\S]+?);"),
                                            QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpression read(whole, QRegularExpression::UseUnicodePropertiesOption);

        // Assignments go before reads; otherwise the target would already be a global and no
        // SetValue would come of it. The name inside the new call stands in quotes, which keeps
        // the read pass off it.
        const QString assigned = replaceMatches(text, assignment, [&name](const QRegularExpressionMatch &match) {
            return setValueCall(name) + match.captured(1) + QStringLiteral(");");
        });
        // The reference stays valid through the replacements, as GlobalFor adds nothing to
        // m_bindings.
        Binding &binding = m_bindings[name];
        text = replaceMatches(assigned, read, [&](const QRegularExpressionMatch &) { return GlobalFor(binding); });
    }
    return text;
}

} // namespace zuconfiguration
