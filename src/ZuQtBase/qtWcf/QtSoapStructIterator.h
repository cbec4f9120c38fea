#pragma once

#include "zuqtbase_global.h"
#include "QtSoapQName.h"

class QtSoapStruct;
class QtSoapType;

// Walks the children of a struct in insertion order. The struct must outlive the iterator and
// keep its children while it is walked.
class ZUQTBASE_EXPORT QtSoapStructIterator
{
public:
    explicit QtSoapStructIterator(QtSoapStruct &target);

    // Moves to the next child; stays at the end once there.
    QtSoapStructIterator &operator++();
    bool operator==(const QtSoapStructIterator &other) const;
    bool operator!=(const QtSoapStructIterator &other) const;

    // The current child, or null at the end.
    QtSoapType *data();
    QtSoapType *current();
    // The current child's name, or an empty name at the end.
    QtSoapQName key() const;

private:
    QtSoapStruct *m_struct;
    int m_position = 0;
};
