/*
 * Gives the root its empty identifier and ends the threads while that override still answers.
 */
#include "ZuWorkSite.h"

namespace zuconfiguration {

ZuWorkSite::~ZuWorkSite()
{
    EndThreads();
}

ZuIdentify ZuWorkSite::GetIdentify() const
{
    return ZuIdentify();
}

} // namespace zuconfiguration
