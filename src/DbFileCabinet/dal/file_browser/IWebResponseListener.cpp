/*
 * Passes a web reply to the subclass, then signals completion.
 */
#include "file_browser/IWebResponseListener.h"

namespace file_browser {

IWebResponseListener::IWebResponseListener(QObject *parent)
    : QObject(parent)
{
}

IWebResponseListener::~IWebResponseListener() = default;

void IWebResponseListener::DeliverResponse(bool ok, const QtSoapType &result)
{
    // Runs before Finish, after which the owner may drop the listener.
    OnWebResponse(ok, result);
    emit Finish();
}

} // namespace file_browser
