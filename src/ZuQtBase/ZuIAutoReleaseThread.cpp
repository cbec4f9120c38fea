/*
 * Ties the object's deletion to its finished signal.
 */
#include "ZuIAutoReleaseThread.h"

ZuIAutoReleaseThread::ZuIAutoReleaseThread()
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

// Pure virtual, yet derived destructors need this body.
ZuIAutoReleaseThread::~ZuIAutoReleaseThread() = default;
