/*
 * Steps an index through the struct's own child list, which it reads as a friend. The count is
 * read afresh on each call, so children appended during the walk are still reached.
 */
#include "QtSoapStructIterator.h"
#include "QtSoapStruct.h"

QtSoapStructIterator::QtSoapStructIterator(QtSoapStruct &target)
    : m_struct(&target)
{
}

QtSoapStructIterator &QtSoapStructIterator::operator++()
{
    if (m_position < m_struct->m_items.count())
        ++m_position;
    return *this;
}

bool QtSoapStructIterator::operator==(const QtSoapStructIterator &other) const
{
    // Compares the struct's address, so iterators over two copies differ even though the copies
    // share their children.
    return m_struct == other.m_struct && m_position == other.m_position;
}

bool QtSoapStructIterator::operator!=(const QtSoapStructIterator &other) const
{
    return !(*this == other);
}

QtSoapType *QtSoapStructIterator::data()
{
    return m_position < m_struct->m_items.count() ? m_struct->m_items.at(m_position).ptr() : nullptr;
}

QtSoapType *QtSoapStructIterator::current()
{
    return data();
}

QtSoapQName QtSoapStructIterator::key() const
{
    return m_position < m_struct->m_items.count() ? m_struct->m_items.at(m_position)->name() : QtSoapQName();
}
