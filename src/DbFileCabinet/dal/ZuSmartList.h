#pragma once

#include <QList>

namespace file_browser {

// Holds a list of records handed over by a database and destroys every record with itself.
template <typename T>
class ZuSmartList
{
public:
    ZuSmartList() = default;
    explicit ZuSmartList(const QList<T *> &records)
        : list(records)
    {
    }
    ZuSmartList(const ZuSmartList &) = delete;
    ZuSmartList &operator=(const ZuSmartList &) = delete;
    virtual ~ZuSmartList() { qDeleteAll(list); }

    QList<T *> list;
};

} // namespace file_browser
