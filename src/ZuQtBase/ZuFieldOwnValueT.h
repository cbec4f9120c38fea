#pragma once

#include "ZuFieldT.h"

// A field that holds its own value; the only field that may outlive a record.
template <typename J, typename S, typename T>
class ZuFieldOwnValueT : public ZuFieldT<J, S, T>
{
public:
    using Base = ZuField<S, J>;

    explicit ZuFieldOwnValueT(const S &name = S(), const T &value = T())
        : ZuFieldT<J, S, T>(name, &m_own)
        , m_own(value)
    {
    }

    ZuFieldOwnValueT(const ZuFieldOwnValueT &other)
        : ZuFieldT<J, S, T>(other.GetName(), &m_own)
        , m_own(other.m_own)
    {
    }

    ZuFieldOwnValueT &operator=(const ZuFieldOwnValueT &other)
    {
        this->SetName(other.GetName());
        m_own = other.m_own;
        return *this;
    }

    Base *Clone() const override { return new ZuFieldOwnValueT(*this); }

private:
    T m_own;
};
