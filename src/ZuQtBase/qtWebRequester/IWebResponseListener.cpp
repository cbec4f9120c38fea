/*
 * Hands a result to the subclass and then has the object delete itself through its Finish signal.
 */
#include "IWebResponseListener.h"

#if !defined(ZU_UPDATER_BUILD)

IWebResponseListener::IWebResponseListener(QObject *parent)
    : QObject(parent)
{
    connect(this, &IWebResponseListener::Finish, this, &QObject::deleteLater);
}

IWebResponseListener::~IWebResponseListener() = default;

void IWebResponseListener::OnWebResponseDummy(bool ok, const QtSoapType &result)
{
    // Must come before Finish, which schedules the deletion.
    OnWebResponse(ok, result);
    emit Finish();
}

#endif
