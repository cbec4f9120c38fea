#include "FieldsLooper.h"

FieldsLooper::~FieldsLooper() = default;

FieldsLooperF::FieldsLooperF(std::function<bool(ZuFieldPtr &)> fn)
    : m_fn(std::move(fn))
{
}

bool FieldsLooperF::OnField(ZuFieldPtr &field)
{
    return m_fn(field);
}
