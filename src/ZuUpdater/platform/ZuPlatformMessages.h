#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Holds back what Qt says of its platform plugins (the categories "qt.qpa.*") while the
// application object picks its platform, and prints it when the object goes, unless Drop() was
// called: a display nobody answers makes Qt complain of xcb before it falls back to the offscreen
// platform, which the program logs itself. Every other message goes on at once. One at a time.
class ZuPlatformMessages
{
public:
    ZuPlatformMessages();
    ~ZuPlatformMessages();
    ZuPlatformMessages(const ZuPlatformMessages &) = delete;
    ZuPlatformMessages &operator=(const ZuPlatformMessages &) = delete;

    // What was held back is not printed.
    void Drop() { m_held.clear(); }

private:
    struct Held
    {
        QtMsgType type;
        QByteArray category;
        QString message;
    };

    static void Receive(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void Pass(QtMsgType type, const QMessageLogContext &context, const QString &message) const;

    QtMessageHandler m_previous = nullptr;
    QList<Held> m_held;
};
