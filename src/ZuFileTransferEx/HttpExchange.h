#pragma once

#include <QByteArray>
#include <QNetworkReply>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace zuft {

// One HTTP request carried by an HttpConnection and what came back for it. The owner fills in the
// request and the check of the answer's head; the connection fills in the answer.
struct HttpExchange
{
    using Clock = std::chrono::steady_clock;

    // The request: its bytes as they go on the wire, and whether it is a HEAD (no body comes
    // back, whatever the head says).
    QByteArray request;
    bool head = false;
    // Called once the answer's head has arrived (status and headers below are set): sets
    // bodyLimit to the most body bytes it accepts, or error to refuse the answer, which then
    // ends at once (the connection is closed, as the rest of the body cannot be trusted).
    std::function<void(HttpExchange &)> checkHead;
    // How many times the request was sent again after a connection that carried it closed
    // before answering it.
    int resent = 0;

    // The answer.
    int status = 0;
    bool closes = false;
    qint64 contentLength = -1;
    QByteArray contentRange;
    QByteArray etag;
    QByteArray lastModified;
    qint64 bodyLimit = 0;
    std::vector<std::uint8_t> body;
    qint64 received = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool done = false;
    Clock::time_point sent;
    Clock::time_point answered;
};

} // namespace zuft
