#pragma once

#include <QDebug>
#include <QMessageLogger>

// The cabinet writes its notes to Qt's debug channel. The message carries the source file, line
// and function in its context also in release builds, where qDebug() leaves them out.
#define ZU_CABINET_DEBUG() QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug().noquote()
