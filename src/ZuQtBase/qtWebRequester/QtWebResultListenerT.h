#pragma once

#include "IQtWebResultListener.h"

#include <utility>

// A result listener over a callable taking (bool ok, const QtSoapType &result).
template <typename F>
class QtWebResultListenerT : public IQtWebResultListener
{
public:
    explicit QtWebResultListenerT(F fn)
        : m_fn(std::move(fn))
    {
    }

    void OnResult(bool ok, const QtSoapType &result) override { m_fn(ok, result); }

private:
    F m_fn;
};
