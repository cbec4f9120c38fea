/*
 * Lets loopers keep fields that live only during a call, by handing them a clone.
 */
#include "FieldsLooper.h"

FieldsLooper::~FieldsLooper() = default;

bool FieldsLooper::OnFieldInPlace(Field &field)
{
    ZuFieldPtr kept(field.Clone());
    return OnField(kept);
}

FieldsLooperF::FieldsLooperF(std::function<bool(ZuFieldPtr &)> fn)
    : m_fn(std::move(fn))
{
}

bool FieldsLooperF::OnField(ZuFieldPtr &field)
{
    return m_fn(field);
}
