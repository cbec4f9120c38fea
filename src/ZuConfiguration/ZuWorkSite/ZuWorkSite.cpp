#include "ZuWorkSite.h"

namespace zuconfiguration {

ZuIdentify ZuWorkSite::GetIdentify() const
{
    return ZuIdentify();
}

} // namespace zuconfiguration
