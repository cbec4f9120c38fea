/*
 * Steps through a list of linear positions copied from the array's hash at construction and looks
 * each item up again when asked. Items inserted afterwards are therefore not visited, and the
 * array itself is never advanced or changed here.
 */
#include "QtSoapArrayIterator.h"
#include "QtSoapArray.h"

QtSoapArrayIterator::QtSoapArrayIterator(QtSoapArray &target)
    : m_array(&target)
    , m_positions(target.m_items.keys())
{
}

QtSoapArrayIterator &QtSoapArrayIterator::operator++()
{
    if (m_index < m_positions.size())
        ++m_index;
    return *this;
}

bool QtSoapArrayIterator::operator==(const QtSoapArrayIterator &other) const
{
    // Equality means the same array object and the same step count, not equal items.
    return m_array == other.m_array && m_index == other.m_index;
}

bool QtSoapArrayIterator::operator!=(const QtSoapArrayIterator &other) const
{
    return !(*this == other);
}

bool QtSoapArrayIterator::atEnd() const
{
    return m_index >= m_positions.size();
}

QtSoapType *QtSoapArrayIterator::data()
{
    return atEnd() ? nullptr : m_array->m_items.value(m_positions.at(m_index)).ptr();
}

QtSoapType *QtSoapArrayIterator::current()
{
    return data();
}

int QtSoapArrayIterator::pos() const
{
    return atEnd() ? -1 : m_positions.at(m_index);
}

void QtSoapArrayIterator::pos(int *pos0, int *pos1, int *pos2, int *pos3, int *pos4) const
{
    // At the end the outputs get the split of position 0, so test atEnd() first.
    const QList<int> split = m_array->splitPosition(atEnd() ? 0 : m_positions.at(m_index));
    int *outputs[5] = {pos0, pos1, pos2, pos3, pos4};
    for (int d = 0; d < split.size() && d < 5; ++d) {
        if (outputs[d])
            *outputs[d] = split.at(d);
    }
}
