#pragma once

#include "file_browser/ZuDBException.h"

namespace file_browser {

// A web call whose service answered, but with a reply that cannot be taken as the answer asked
// for (another method's answer, a history that is no history of the file asked for). It is a
// ZuDBException, with the same message, so that callers that only know failed calls treat it as
// one; callers that can go on with other work catch it apart from an unreachable or failing
// service.
class DBFILECABINET_EXPORT ZuRefusedReplyException : public ZuDBException
{
public:
    explicit ZuRefusedReplyException(const QString &message);
    ZuRefusedReplyException(const ZuRefusedReplyException &other);
    ZuRefusedReplyException &operator=(const ZuRefusedReplyException &other);
    ~ZuRefusedReplyException() override;
};

} // namespace file_browser
