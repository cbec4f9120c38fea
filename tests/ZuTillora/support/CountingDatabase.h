#pragma once

#include "ZuADatabase.h"

#include <atomic>

// A database of the base library that counts its statements (each one asks for the calling
// thread's connection once).
template <typename Base>
class CountingDatabase : public Base
{
public:
    using Base::Base;

    int Statements() const { return m_statements; }

protected:
    typename Base::Connection _getDatabase() const override
    {
        ++m_statements;
        return Base::_getDatabase();
    }

private:
    mutable std::atomic<int> m_statements{0};
};
