#include "ZuQMLDebuger.h"

#include <QDebug>
#include <QQmlEngine>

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
    qDebug() << tag << value;
}

void ZuQMLDebuger::log(const QString &tag, int value)
{
    qDebug() << tag << value;
}

void ZuQMLDebuger::log(const QString &tag, double value)
{
    qDebug() << tag << value;
}
