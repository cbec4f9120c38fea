/*
 * Both callbacks turn their arguments into a Message and pass it to record, which stores it and
 * then waits while the object is held. One mutex guards the list and the held flag, so hold,
 * release and messages may be called from other threads during a call.
 */
#include "TestCallbackClient.h"

namespace {

QByteArray Bytes(const Ice::ByteSeq &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<int>(data.size()));
}

} // namespace

bool TestCallbackClient::backMessageToCentralControl(const std::string &text1, const std::string &text2,
                                                     Ice::Long number, const Ice::ByteSeq &data,
                                                     const Ice::Current &)
{
    return record({true, QString::fromStdString(text1), QString::fromStdString(text2), number, Bytes(data)});
}

bool TestCallbackClient::backMessageToMobile(Ice::Long number, const Ice::ByteSeq &data, const Ice::Current &)
{
    return record({false, QString(), QString(), number, Bytes(data)});
}

void TestCallbackClient::hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = true;
}

void TestCallbackClient::release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

bool TestCallbackClient::record(const Message &message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Stored before the wait, which gives up the mutex, so messages() already shows a message
    // whose call is still held. When not held, the wait returns at once.
    m_messages.append(message);
    m_released.wait_for(lock, std::chrono::seconds(30), [this] { return !m_held; });
    return m_answer;
}

QList<TestCallbackClient::Message> TestCallbackClient::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}
