#pragma once

#include <session.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A farm client's callback object for tests: records every message relayed to it and answers
// with answer(). Held, it keeps each message's call waiting (at most 30 s) until released, as a
// client that stopped answering.
class TestCallbackClient : public tillora::CallbackClient
{
public:
    struct Message
    {
        bool toCentralControl;
        QString text1;
        QString text2;
        qint64 number;
        QByteArray data;
    };

    bool backMessageToCentralControl(const std::string &text1, const std::string &text2, Ice::Long number,
                                     const Ice::ByteSeq &data, const Ice::Current &current) override;
    bool backMessageToMobile(Ice::Long number, const Ice::ByteSeq &data, const Ice::Current &current) override;

    QList<Message> messages() const;
    void setAnswer(bool answer) { m_answer = answer; }
    void hold();
    void release();

private:
    bool record(const Message &message);

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    QList<Message> m_messages;
    std::atomic<bool> m_answer{true};
};

typedef IceUtil::Handle<TestCallbackClient> TestCallbackClientPtr;
