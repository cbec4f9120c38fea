#include "ZuFactorySingletonHelper.h"

#include <memory>

ZuIFactory::~ZuIFactory() = default;

ZuIFactory &ZuFactorySingletonHelper::GetIFactory(const std::function<ZuIFactory *()> &creator)
{
    // A creator that throws leaves the holder empty; the next call tries again.
    static const std::unique_ptr<ZuIFactory> factory(creator());
    return *factory;
}
