/*
 * Shapes each Ice logger call into one string and passes it to message, which appends it to the
 * bounded text under the mutex that text also takes.
 */
#include "LogI.h"

#include "ZuBoundedLogText.h"

namespace zuft {

LogI::LogI()
    : LogI(zulog::ZuBoundedLogText::DefaultLimit)
{
}

LogI::LogI(std::size_t limit)
    : _text(std::make_unique<zulog::ZuBoundedLogText>(zulog::ZuBoundedLogText::ReadyMarker(), limit))
{
}

LogI::~LogI() = default;

void LogI::print(const std::string &message)
{
    // this-> is needed because the parameter hides the method of the same name.
    this->message(IndentLines(message));
}

void LogI::trace(const std::string &category, const std::string &message)
{
    this->message(IndentLines("[ " + category + ": " + message + " ]"));
}

void LogI::warning(const std::string &message)
{
    this->message("warning: " + message);
}

void LogI::error(const std::string &message)
{
    this->message("error: " + message);
}

std::string LogI::getPrefix()
{
    return std::string();
}

Ice::LoggerPtr LogI::cloneWithPrefix(const std::string &)
{
    // The handle made from this raises Ice's intrusive reference count, so both holders share one
    // text.
    return this;
}

void LogI::message(const std::string &text)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _text->Append(text);
}

std::string LogI::text() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _text->Text();
}

std::string LogI::IndentLines(const std::string &text)
{
    std::string result;
    // A lower bound: each line feed adds three characters, so "a\nb" grows from 3 to 6.
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            result.append("\r\n  ");
        else
            result.push_back(c);
    }
    return result;
}

} // namespace zuft
