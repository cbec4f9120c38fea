#pragma once

#include "dbfilecabinet_global.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMessageLogger>

// The cabinet writes its notes to Qt's debug channel under the category "zu.cabinet", which is
// off unless asked for (QT_LOGGING_RULES="zu.cabinet.debug=true"): a program showing the cabinet
// prints nothing of the workers' progress or of a server's odd replies by default. The message
// carries the source file, line and function in its context also in release builds, where
// qDebug() leaves them out.
DBFILECABINET_EXPORT const QLoggingCategory &zuCabinetLog();

#define ZU_CABINET_DEBUG()                                                                             \
    for (bool zuCabinetOn = zuCabinetLog().isDebugEnabled(); zuCabinetOn; zuCabinetOn = false)       \
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO, zuCabinetLog().categoryName()).debug().noquote()
