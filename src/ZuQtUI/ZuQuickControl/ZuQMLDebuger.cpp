#include "ZuQMLDebuger.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace {

// Debug lines of the QML files: off unless a rule turns them on (QT_LOGGING_RULES="zu.qml.debug=true").
Q_LOGGING_CATEGORY(zuQml, "zu.qml", QtInfoMsg)

} // namespace

ZuQMLDebuger::ZuQMLDebuger()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuQMLDebuger *ZuQMLDebuger::instance()
{
    static ZuQMLDebuger debuger;
    return &debuger;
}

void ZuQMLDebuger::log(const QString &tag, const QString &value)
{
    qCDebug(zuQml) << tag << value;
}

void ZuQMLDebuger::log(const QString &tag, int value)
{
    qCDebug(zuQml) << tag << value;
}

void ZuQMLDebuger::log(const QString &tag, double value)
{
    qCDebug(zuQml) << tag << value;
}
