#pragma once

#include <QStringList>
#include <QtGlobal>

namespace zutest {

// Records every warning, critical and fatal message (QML errors and warnings among them) while
// it lives, and still passes each message on to the handler it replaced. One guard at a time.
class ZuQmlWarningGuard
{
public:
    ZuQmlWarningGuard();
    ~ZuQmlWarningGuard();
    ZuQmlWarningGuard(const ZuQmlWarningGuard &) = delete;
    ZuQmlWarningGuard &operator=(const ZuQmlWarningGuard &) = delete;

    QStringList warnings() const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    QStringList m_warnings;
};

} // namespace zutest
