#pragma once

#include <QProcess>
#include <QString>

namespace zutest {

// Where the system allows it (root, or the right to raise priorities), the process pid (0: the
// calling thread) runs before ordinary threads, at the least real-time priority: a simulated
// device and its line keep their own time however busy the machine is, as real ones do, while
// the channel under test shares the processor with everything else. Answers whether it could.
bool RunBeforeOrdinaryThreads(qint64 pid = 0);

// Two connected pseudo terminals made by socat, reached through the links "<folder>/a" and
// "<folder>/b": what is written on one arrives on the other. The fixture starts socat, waits for
// both links, and ends it by its own process id. socat runs before ordinary threads where the
// system allows it.
class ZuSocatPair
{
public:
    explicit ZuSocatPair(const QString &folder);
    ~ZuSocatPair();
    ZuSocatPair(const ZuSocatPair &) = delete;
    ZuSocatPair &operator=(const ZuSocatPair &) = delete;

    // True when socat can be run here; tests skip without it.
    static bool Available();

    // Starts socat and waits (up to 10 s) until both links exist.
    bool Start();
    // Kills socat (SIGKILL): both ends see the line go. The links go too.
    void Kill();
    bool IsRunning() const;

    QString PathA() const;
    QString PathB() const;
    // Bytes that socat has passed to end "a" and that wait there unread (-1: not known). Looking
    // takes none of them.
    int PendingAtA() const;

private:
    void RemoveLinks() const;

    QString m_folder;
    QProcess m_socat;
};

} // namespace zutest
