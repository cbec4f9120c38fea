#pragma once

#include "ZuIFactory.h"

#include <QMap>

#include <functional>

// Maps an integer kind to the creator of the concrete class registered for it. The objects it
// makes belong to the caller and are deleted through their virtual destructor.
template <typename Kind, typename Interface>
class ZuFactory : public ZuIFactory
{
public:
    using Creator = std::function<Interface *()>;

    // Registers Concrete's default constructor for kind; a later registration replaces it.
    template <typename Concrete>
    bool Register(Kind kind)
    {
        m_creators.insert(kind, [] { return static_cast<Interface *>(new Concrete()); });
        return true;
    }

    bool Register(Kind kind, Creator creator)
    {
        m_creators.insert(kind, std::move(creator));
        return true;
    }

    // A new object of kind's class, or null when kind is not registered.
    Interface *Create(Kind kind) const
    {
        const auto it = m_creators.constFind(kind);
        return it == m_creators.constEnd() ? nullptr : (*it)();
    }

    bool IsRegistered(Kind kind) const { return m_creators.contains(kind); }

private:
    QMap<Kind, Creator> m_creators;
};
