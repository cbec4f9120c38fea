#pragma once

#include <QStringList>
#include <QtGlobal>

namespace zutest {

// Records every warning, critical and fatal message (QML errors and warnings among them) from any
// thread while it lives, and still passes each message on to the handler it replaced; with
// alsoNotes, debug and info messages too (the notes of a library that writes to the debug
// channel). One capture at a time.
class ZuTestWarningCapture
{
public:
    explicit ZuTestWarningCapture(bool alsoNotes = false);
    ~ZuTestWarningCapture();
    ZuTestWarningCapture(const ZuTestWarningCapture &) = delete;
    ZuTestWarningCapture &operator=(const ZuTestWarningCapture &) = delete;

    QStringList warnings() const;
    // The recorded messages that contain text.
    QStringList matching(const QString &text) const;
    bool contains(const QString &text) const { return !matching(text).isEmpty(); }
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    bool m_alsoNotes;
    QStringList m_warnings;
};

} // namespace zutest
