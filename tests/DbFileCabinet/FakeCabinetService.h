#pragma once

#include "CatalogTreeItem.h"
#include "DBFile.h"
#include "FlowTable.h"
#include "SoapTestServer.h"
#include "WebServiceAddress.h"

#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <memory>

// The cabinet's web service as a test runs it: SoapTestServer on 127.0.0.1 answering the cabinet's
// SOAP methods from records kept in memory. Files are listed newest first and paged as the cabinet
// asks; an update writes the fields in which the new record differs from the old one (as the local
// database does, so callers changing different fields of one file keep each other's change) and
// raises its RightCode above both the stored and the sent one (the revision counter), or keeps the
// sent one when told to; an insert stores the record as sent. Methods can be made to fail (a SOAP
// fault), to refuse (answer 0), to answer with other content or to never answer, and every answer
// can be delayed.
class FakeCabinetService
{
public:
    FakeCabinetService();
    ~FakeCabinetService();

    bool Start();
    zuft::WebServiceAddress Address() const;

    // What the service holds (copies, taken under its lock).
    QMap<QUuid, file_browser::DBFile> Files() const;
    QList<file_browser::FlowTable> FlowTables(const QUuid &parent) const;
    // Forgets every record, failure and count.
    void Clear();
    void PutFile(const file_browser::DBFile &file);
    void PutDeletedFile(const file_browser::DBFile &file);
    void PutFlowTable(const file_browser::FlowTable &entry);
    // Methods that answer with a fault ("*" for all).
    void SetFailing(const QSet<QString> &methods);
    // Methods that answer 0 without doing anything (the refusal of an insert, update or delete).
    void SetRefused(const QSet<QString> &methods);
    // Methods that never answer ("*" for all); the caller waits for its time-out.
    void SetHeld(const QSet<QString> &methods);
    // Answers the method with this content of s:Body in place of its own answer (an empty one: its
    // own answer again), as a service that answers with the wrong thing; about: only the calls
    // about this key (their keyGuid, parentId or id), a null one for every call.
    void SetReply(const QString &method, const QByteArray &body, const QUuid &about = QUuid());
    // Every answer goes out this long after its request (0: at once).
    void SetDelay(int msecs);
    // Updates keep the RightCode they are sent with, instead of raising it.
    void SetKeepsRightCode(bool keeps);
    // How often each method was called.
    int Calls(const QString &method) const;
    // The key each call of the method was about (its keyGuid, parentId or id), in call order.
    QList<QUuid> Asked(const QString &method) const;
    // The page numbers the file listing was asked for, in order.
    QList<int> ListedPages() const;

private:
    SoapTestServer::Answer Respond(const QByteArray &request);

    mutable QMutex m_lock;
    QMap<QUuid, file_browser::DBFile> m_files;
    QMap<QUuid, file_browser::DBFile> m_deleted;
    QMap<QUuid, file_browser::FlowTable> m_flows;
    QSet<QString> m_failing;
    QSet<QString> m_held;
    QSet<QString> m_refused;
    // By method, then by the key a call is about (null: any).
    QMap<QString, QMap<QUuid, QByteArray>> m_replies;
    int m_delayMs = 0;
    bool m_keepsRightCode = false;
    QMap<QString, int> m_calls;
    QMap<QString, QList<QUuid>> m_asked;
    QList<int> m_listedPages;
    std::unique_ptr<SoapTestServer> m_server;
};
