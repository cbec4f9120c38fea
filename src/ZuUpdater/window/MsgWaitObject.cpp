/*
 * Carries a question from the asking thread to the window and blocks that thread until SetAnswer
 * is called.
 */
#include "MsgWaitObject.h"

MsgWaitObject::MsgWaitObject(QObject *parent)
    : QObject(parent)
{
    RegisterMetaTypes();
}

MsgWaitObject::~MsgWaitObject() = default;

void MsgWaitObject::SetAnswer(bool firstButton, QWaitCondition *waitCondition)
{
    // Held across wakeAll: the condition lives on the stack of AskAndWait, which cannot return and
    // destroy it before this lock is released.
    QMutexLocker locker(&m_mutex);
    m_answer = firstButton;
    m_answered = true;
    waitCondition->wakeAll();
}

bool MsgWaitObject::AskAndWait(const QString &message)
{
    QWaitCondition answered;
    {
        QMutexLocker locker(&m_mutex);
        // Reset before the signal goes out; a later reset could wipe out an answer that has
        // already arrived.
        m_answered = false;
    }
    emit showMsgAndWait(this, message, &answered);
    QMutexLocker locker(&m_mutex);
    while (!m_answered)
        answered.wait(&m_mutex);
    return m_answer;
}

void MsgWaitObject::RegisterMetaTypes()
{
    // The pointers travel through queued connections; the second names are aliases.
    qRegisterMetaType<MsgWaitObject *>();
    qRegisterMetaType<QWaitCondition *>();
    qRegisterMetaType<MsgWaitObject *>("MsgWaitObjectPtr");
    qRegisterMetaType<QWaitCondition *>("QWaitConditionPtr");
}
