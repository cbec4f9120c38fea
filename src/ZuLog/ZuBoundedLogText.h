#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace zulog {

// The text of a log that its owner hands out whole (the Ice loggers' getLog), kept to a bounded
// size: everything up to and including the first entry that is the marker (a server's start-up,
// ending with "Ready to receive requests.") stays for good; after it only the newest entries
// that fit in the limit are kept, the older ones dropped whole. Until the marker has come, the
// limit applies to everything written, and what is kept then stays with the marker. An entry
// longer than the limit keeps only its end. Only standard C++, so any library may use it; not
// thread-safe: the owner serialises appends and reads.
class ZuBoundedLogText
{
public:
    static constexpr std::size_t DefaultLimit = 1024 * 1024;

    static const char *ReadyMarker() { return "Ready to receive requests."; }

    explicit ZuBoundedLogText(std::string marker = ReadyMarker(), std::size_t limit = DefaultLimit)
        : _marker(std::move(marker)), _limit(limit)
    {
    }

    // Appends one entry: its text, then lineEnd.
    void Append(const std::string &text, const char *lineEnd = "\r\n")
    {
        std::string entry = text + lineEnd;
        if (!_pinned && text == _marker) {
            _pinned = true;
            for (const std::string &kept : _tail)
                _head += kept;
            _head += entry;
            _tail.clear();
            _tailSize = 0;
            return;
        }
        if (entry.size() > _limit)
            entry.erase(0, entry.size() - _limit);
        _tailSize += entry.size();
        _tail.push_back(std::move(entry));
        while (_tailSize > _limit) {
            _tailSize -= _tail.front().size();
            _tail.pop_front();
        }
    }

    std::string Text() const
    {
        std::string text;
        text.reserve(_head.size() + _tailSize);
        text += _head;
        for (const std::string &entry : _tail)
            text += entry;
        return text;
    }

private:
    std::string _marker;
    std::size_t _limit;
    bool _pinned = false;
    std::string _head;
    std::deque<std::string> _tail;
    std::size_t _tailSize = 0;
};

} // namespace zulog
