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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.append({true, QString::fromStdString(text1), QString::fromStdString(text2), number, Bytes(data)});
    return m_answer;
}

bool TestCallbackClient::backMessageToMobile(Ice::Long number, const Ice::ByteSeq &data, const Ice::Current &)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.append({false, QString(), QString(), number, Bytes(data)});
    return m_answer;
}

QList<TestCallbackClient::Message> TestCallbackClient::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}
