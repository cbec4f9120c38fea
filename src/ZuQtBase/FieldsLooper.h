#pragma once

#include "zuqtbase_global.h"
#include "ZuFieldOwnValueT.h"

#include <functional>
#include <utility>

// Receives the fields of a record, one by one, from its LoopFields. OnField returning false asks
// the record to stop handing out fields.
class ZUQTBASE_EXPORT FieldsLooper
{
public:
    using Field = ZuField<QString, QJsonObject>;

    virtual ~FieldsLooper();
    virtual bool OnField(ZuFieldPtr &field) = 0;
    // The same for a field that lives only during the call. A looper that keeps no field takes it
    // as it is; by default a copy that may be kept goes to OnField.
    virtual bool OnFieldInPlace(Field &field);

    // Hands the field of one member to the looper; records chain these with && in LoopFields.
    template <typename T>
    bool Visit(const QString &name, const T &member)
    {
        ZuFieldT<QJsonObject, QString, T> field(name, const_cast<T *>(&member));
        return OnFieldInPlace(field);
    }

    // Hands a field holding a copy of value: written out like a member, while reading it into the
    // record changes nothing (kind numbers, values computed for the writer).
    template <typename T>
    bool VisitValue(const QString &name, const T &value)
    {
        ZuFieldPtr field(new ZuFieldOwnValueT<QJsonObject, QString, T>(name, value));
        return OnField(field);
    }
};

// A looper over a std::function; an empty function throws std::bad_function_call when called.
class ZUQTBASE_EXPORT FieldsLooperF : public FieldsLooper
{
public:
    explicit FieldsLooperF(std::function<bool(ZuFieldPtr &)> fn);
    bool OnField(ZuFieldPtr &field) override;

private:
    std::function<bool(ZuFieldPtr &)> m_fn;
};

// A looper over any callable, held by value.
template <typename F>
class FieldsLooperT : public FieldsLooper
{
public:
    explicit FieldsLooperT(F fn)
        : m_fn(std::move(fn))
    {
    }
    bool OnField(ZuFieldPtr &field) override { return m_fn(field); }

private:
    F m_fn;
};

template <typename F>
FieldsLooperT<F> ZuMakeLooper(F fn)
{
    return FieldsLooperT<F>(std::move(fn));
}

// A looper over any callable taking a field that it does not keep: no field is copied.
template <typename F>
class FieldsInPlaceLooperT : public FieldsLooper
{
public:
    explicit FieldsInPlaceLooperT(F fn)
        : m_fn(std::move(fn))
    {
    }
    bool OnField(ZuFieldPtr &field) override { return m_fn(*field); }
    bool OnFieldInPlace(Field &field) override { return m_fn(field); }

private:
    F m_fn;
};

template <typename F>
FieldsInPlaceLooperT<F> ZuMakeInPlaceLooper(F fn)
{
    return FieldsInPlaceLooperT<F>(std::move(fn));
}
