#pragma once

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

// The state of one question that the update thread asks the user: the thread sends it to the
// window by a queued signal and waits until the window has stored the answer. The answer and the
// answered flag are only touched under the mutex, and the asking thread tests the flag before
// each wait, so an answer given before it starts waiting is not lost.
class MsgWaitObject : public QObject
{
    Q_OBJECT

public:
    explicit MsgWaitObject(QObject *parent = nullptr);
    ~MsgWaitObject() override;

    // The window's side, on the GUI thread: stores the answer (true: the first button) and wakes
    // the asking thread.
    void SetAnswer(bool firstButton, QWaitCondition *waitCondition);

signals:
    void showMsgAndWait(MsgWaitObject *pSender, QString msg, QWaitCondition *pWaitCondition);

protected:
    // Emits showMsgAndWait and waits, without time-out, for the answer; true for the first button.
    bool AskAndWait(const QString &message);

private:
    static void RegisterMetaTypes();

    QMutex m_mutex;
    bool m_answer = false;
    bool m_answered = false;
};

Q_DECLARE_METATYPE(QWaitCondition *)
