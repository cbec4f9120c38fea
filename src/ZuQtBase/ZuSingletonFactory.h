#pragma once

#include "ZuFactory.h"

// The one factory of an instantiation in the process. The first call of Instance builds it and
// fills it with the given registration function; later calls return it and ignore their argument.
// It is destroyed at process exit. The instance is shared by every library of the process.
template <typename Kind, typename Interface>
class ZuSingletonFactory : public ZuFactory<Kind, Interface>
{
public:
    using RegisterFunction = void (*)(ZuFactory<Kind, Interface> &);

    static ZuSingletonFactory &Instance(RegisterFunction registerFunction)
    {
        static ZuSingletonFactory instance(registerFunction);
        return instance;
    }

private:
    explicit ZuSingletonFactory(RegisterFunction registerFunction)
    {
        if (registerFunction)
            registerFunction(*this);
    }
};
