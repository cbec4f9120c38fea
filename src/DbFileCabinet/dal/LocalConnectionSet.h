#pragma once

#include "LocalConnection.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace file_browser {

// The connections one local database object has made, one per thread that ran a statement on it.
// Qt allows a connection only in the thread that made it, so each thread gets its own, named by
// the object's name and the thread id, through the base library's connection registry (which
// also hands out one lock per name, shared with every other object on the same database).
//
// Connections of threads that have ended are removed when a new connection is made; the rest go
// when the set is destroyed, whichever thread made them.
class LocalConnectionSet
{
public:
    LocalConnectionSet();
    LocalConnectionSet(const LocalConnectionSet &) = delete;
    LocalConnectionSet &operator=(const LocalConnectionSet &) = delete;
    ~LocalConnectionSet();

    // The calling thread's connection named prefix + thread id, made when missing and opened when
    // closed, running the setup statement (when given) right after opening; a connection that
    // cannot be opened is logged and handed out closed.
    LocalConnection Open(const QString &prefix, const QString &driver, const QString &databaseName,
                         const QString &user, const QString &password, const QString &setupStatement);

private:
    void RemoveConnectionsOfEndedThreads();

    QMutex m_lock;
    // Connection name -> life token of the thread that made it (expired once that thread ended).
    QHash<QString, std::weak_ptr<void>> m_made;
};

} // namespace file_browser
