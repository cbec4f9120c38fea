#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QScriptValue>
#include <QString>
#include <QStringList>

namespace zuconfiguration {

class ZuIDevice;
class ZuIProperty;
class ZuIWorkSite;

// Turns the script text an author writes into plain ECMAScript against the "ZuScript" object.
//
// - Property names become references to engine globals that hold a snapshot of the value, taken
//   now: a number for the numeric kinds, a text for texts, date-times and UUIDs. No value ever
//   becomes script text. An assignment "name = value;" becomes ZuScript.SetValue("name", value);
//   ("==" is a comparison, not an assignment).
// - A name is matched whole: not preceded by a letter, digit, "_", "$", "." or '"', not followed
//   by a letter, digit, "_", "$" or '"' (so "temp" is not found in "attempt", "mytemp" or "x.temp").
// - Names are looked for in three forms, in this order, the first form that matches winning:
//   full identifiers (values handed in first, then the work site's properties, then the
//   device's), names relative to the work site, names relative to the device. A name relative to
//   a parent exists only for identifiers below that parent.
// - With ioCalls, each bracket pair (non-greedy, line breaks included) becomes
//   ZuScript.CallIO(text), the text between the brackets handed over as it is. Elsewhere brackets
//   stay JavaScript.
// - "Package.Push(" and its sisters become the byte methods of ZuScript.
// - Names beginning with "$zu" are kept for the run itself (the globals above, the time limit's
//   checks): a source that names one, escaped or not, is refused with ZuException
//   "执行脚本失败：脚本不能使用保留的名字…".
class ZUCONFIGURATION_EXPORT ZuScriptRewriter
{
public:
    struct Result
    {
        QString text;
        // Globals to set in the engine before the script runs: name and value.
        QList<QPair<QString, QScriptValue>> globals;
    };

    // Keeps its own copy of arguments (a temporary may be passed).
    ZuScriptRewriter(const IOArguments &arguments, ZuIWorkSite *workSite, ZuIDevice *device, bool ioCalls);

    // Throws ZuException for a source that names a reserved name.
    Result Rewrite(const QString &source);

    // The value of a field as a script value: a number for the numeric types, else its text.
    static QScriptValue ValueOf(const ZuField<QString, QJsonObject> &field);

private:
    struct Binding
    {
        int order = 0;
        ZuIProperty *property = nullptr;
        ZuFieldPtr argument;
        QString global;
    };

    void CollectNames();
    void AddName(const QString &name, ZuIProperty *property, const ZuFieldPtr &argument);
    void AddRelativeNames(const QString &parent, const QList<QPair<QString, ZuIProperty *>> &properties);
    QString GlobalFor(Binding &binding);
    QString BracketsToCalls(const QString &text);
    void ScanNames(const QString &text, int from, int to, bool allowAssign, QString &out);
    QString RewriteOtherNames(QString text);
    const Binding *BestBindingAt(const QString &text, int start, int runEnd, int &nameEnd) const;

    const IOArguments m_arguments;
    ZuIWorkSite *m_workSite;
    ZuIDevice *m_device;
    bool m_ioCalls;

    int m_nextOrder = 0;
    QHash<QString, Binding> m_bindings;
    // Names with characters the scanner does not take as part of a name, in binding order.
    QStringList m_otherNames;
    Result m_result;
};

} // namespace zuconfiguration
