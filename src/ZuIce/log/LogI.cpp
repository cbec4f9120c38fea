/*
 * Funnels the logger calls into message, which appends to the bounded text under m_mutex and
 * writes to the suite's log after releasing it, so a slow log does not block readers of the text.
 * Copies take the other logger's text under that logger's lock and have a mutex of their own.
 */
#include "LogI.h"

#include "ZuLog.h"

const char *const LogI::ReadyText = zulog::ZuBoundedLogText::ReadyMarker();

LogI::LogI() = default;

LogI::LogI(const LogI &other)
    : IceUtil::Shared()
    , Ice::Logger(other)
    , m_buffer(other.copyOfBuffer())
{
}

LogI &LogI::operator=(const LogI &other)
{
    if (this != &other) {
        // Copied before m_mutex is taken, so the two loggers' locks are never held together and
        // assignments in opposite directions cannot deadlock.
        const zulog::ZuBoundedLogText copy = other.copyOfBuffer();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffer = copy;
    }
    return *this;
}

LogI::~LogI() = default;

void LogI::print(const std::string &text)
{
    message(IndentLines(text));
}

void LogI::trace(const std::string &category, const std::string &text)
{
    message(IndentLines("[ " + category + ": " + text + " ]"));
}

void LogI::warning(const std::string &text)
{
    message("warning: " + text);
}

void LogI::error(const std::string &text)
{
    message("error: " + text);
}

std::string LogI::getPrefix()
{
    return std::string();
}

Ice::LoggerPtr LogI::cloneWithPrefix(const std::string &)
{
    return this;
}

void LogI::message(const std::string &text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_buffer.Append(text);
    }
    // The text is always an argument, never the format.
    zulog::ZuToQt(zulog::KindInfo, "log\\LogI", __LINE__)
        << zulog::ZuLog(zulog::KindInfo).ToMessage(true, "%s", text.c_str());
}

std::string LogI::GetBuffer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer.Text();
}

zulog::ZuBoundedLogText LogI::copyOfBuffer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer;
}

std::string LogI::IndentLines(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // "a\nb" becomes "a\r\n  b": one character turns into four, so the reserved size is only a
        // lower bound.
        if (c == '\n')
            result.append("\r\n  ");
        else
            result.push_back(c);
    }
    return result;
}
