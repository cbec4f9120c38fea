#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QString>

// Debug log of QML files: each call writes the tag and the value as one debug line of the logging
// category "zu.qml", which is off unless a rule turns it on (QT_LOGGING_RULES="zu.qml.debug=true").
class ZUQTUI_EXPORT ZuQMLDebuger : public QObject
{
    Q_OBJECT

public:
    // The process-wide object, made on first use.
    static ZuQMLDebuger *instance();

    Q_INVOKABLE void log(const QString &tag, const QString &value);
    Q_INVOKABLE void log(const QString &tag, int value);
    Q_INVOKABLE void log(const QString &tag, double value);

private:
    ZuQMLDebuger();
};
