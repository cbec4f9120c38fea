#pragma once

#include "BlockPool.h"
#include "DeliveryMode.h"
#include "IAsyncReader.h"
#include "IFileClient.h"
#include "LogI.h"
#include "ZuCallThread.h"

#include <Ice/Communicator.h>
#include <zuft.h>

#include <atomic>
#include <string>
#include <vector>

namespace zuft {

// The Ice file client: each device operation is one synchronous call of the server's
// "ZuFileWriter" or "ZuFileReader" object. Both proxies are made once by initialize (TCP, SSL and
// UDP endpoints of one host, the delivery mode and the time-out applied) and shared by every
// call; proxies and communicator are thread-safe, so one client serves several threads. The
// IceSSL files are read from "certs" below the working directory. Made by
// ZuFileTransfer::CreateClient.
//
// ReadAsync sends reads by asynchronous invocation, spread in turn over ReadLanes connections
// (the first is the one every synchronous call uses), so that many blocks can be under way
// without a thread for each and no one connection carries them all; the answers are taken on
// the communicator's client threads. The reads are sent by a ZuCallThread: the caller (the copy
// loop) goes back to writing at once instead of waiting for a lane whose thread is taking an
// answer. Answers are read into the buffers of blocks already written
// (Recycle), not into fresh ones.
class ZuFileClient : public IFileClient, public IAsyncReader
{
public:
    // The message of every ZuFTException the client throws.
    static const char *const ServerProblem;
    static constexpr int ReadLanes = 4;

    // timeoutMs bounds each call (connection and invocation); a plain TCP connection not up
    // after a third of it is given up for the next endpoint, then tried again (ZuConnectTries);
    // 0 or less: no time-out. With a serverSubject, an SSL connection goes only to a server
    // showing a certificate of that subject made for host (ZuIceRuntime::RequireServer).
    ZuFileClient(const std::string &host, long tcpPort, long udpPort, long sslPort,
                 DeliveryMode mode, int timeoutMs, const std::string &serverSubject);
    // Destroys the communicator; Ice failures are ignored.
    ~ZuFileClient() override;
    ZuFileClient(const ZuFileClient &) = delete;
    ZuFileClient &operator=(const ZuFileClient &) = delete;

    bool initialize() override;
    std::string getLog() override;

    bool BeginWrite(const std::shared_ptr<File> &file) override;
    bool RemoveWrite(const std::shared_ptr<File> &file) override;
    Result Write(const std::shared_ptr<Package> &package) override;
    bool IsBeginWrite(const std::shared_ptr<File> &file) override;
    std::int64_t GetWritedSize(const std::shared_ptr<File> &file) override;
    std::shared_ptr<Buffer> Read(std::int64_t offset, std::int64_t length,
                                 const std::shared_ptr<File> &file) override;

    // Connects every read connection in the background, the first read's own first.
    void Prepare() override;
    Clock::time_point ConnectedAt() const override;
    void ReadAsync(std::int64_t offset, std::int64_t length, const std::shared_ptr<File> &file,
                   Done done) override;
    void Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost) override;

private:
    // "<identity>:tcp ...:ssl ...:udp ..." with mode and time-out applied.
    Ice::ObjectPrx makeProxy(const std::string &identity) const;
    void destroyCommunicator();
    // The proxies; a client whose proxies could not be made fails every call.
    const FileWriterPrx &writer() const;
    const FileReaderPrx &reader() const;
    // Runs one remote call; every Ice failure becomes ZuFTException, Ice's text going to the log
    // (getLog), so the owner can tell why.
    template<class Call>
    auto remoteCall(Call call) -> decltype(call());

    Ice::CommunicatorPtr _communicator;
    const DeliveryMode _mode;
    const std::string _host;
    const long _tcpPort;
    const long _udpPort;
    const long _sslPort;
    const int _timeoutMs;
    const std::string _serverSubject;
    LogIPtr _log;
    FileWriterPrx _writer;
    FileReaderPrx _reader;
    // The reader proxy of each connection that asynchronous reads use; the first is _reader.
    std::vector<FileReaderPrx> _readLanes;
    std::atomic<unsigned> _nextLane{0};
    const std::shared_ptr<BlockPool> _pool;
    // When the first lane's connection was up (Clock ticks; 0: not known), set by an Ice thread.
    const std::shared_ptr<std::atomic<Clock::rep>> _connectedAt;
    // Sends ReadAsync's reads; stopped before the lanes go.
    ZuCallThread _sender;
};

} // namespace zuft
