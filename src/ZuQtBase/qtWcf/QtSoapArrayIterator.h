#pragma once

#include "zuqtbase_global.h"

#include <QList>

class QtSoapArray;
class QtSoapType;

// Walks the items of an array, in no particular order of positions. The array must outlive the
// iterator and keep its items while it is walked.
class ZUQTBASE_EXPORT QtSoapArrayIterator
{
public:
    explicit QtSoapArrayIterator(QtSoapArray &target);

    QtSoapArrayIterator &operator++();
    bool operator==(const QtSoapArrayIterator &other) const;
    bool operator!=(const QtSoapArrayIterator &other) const;
    bool atEnd() const;

    // The current item, or null at the end.
    QtSoapType *data();
    QtSoapType *current();
    // The current linear position (-1 at the end).
    int pos() const;
    // The current position split per dimension; only as many outputs as the array's order are
    // written, null outputs are skipped.
    void pos(int *pos0, int *pos1 = nullptr, int *pos2 = nullptr, int *pos3 = nullptr, int *pos4 = nullptr) const;

private:
    QtSoapArray *m_array;
    QList<int> m_positions;
    int m_index = 0;
};
