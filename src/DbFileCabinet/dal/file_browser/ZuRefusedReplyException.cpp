/*
 * Adds only a distinct type to its base, so its handler must stand before one for ZuDBException,
 * which would otherwise catch it first.
 */
#include "file_browser/ZuRefusedReplyException.h"

namespace file_browser {

ZuRefusedReplyException::ZuRefusedReplyException(const QString &message)
    : ZuDBException(message)
{
}

ZuRefusedReplyException::ZuRefusedReplyException(const ZuRefusedReplyException &other) = default;
ZuRefusedReplyException &ZuRefusedReplyException::operator=(const ZuRefusedReplyException &other) = default;
ZuRefusedReplyException::~ZuRefusedReplyException() = default;

} // namespace file_browser
