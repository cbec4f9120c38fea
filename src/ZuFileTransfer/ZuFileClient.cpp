#include "ZuFileClient.h"

#include "ZuConnectTries.h"
#include "ZuFTException.h"
#include "ZuIceRuntime.h"
#include "ZuSliceConvert.h"

#include <Ice/Ice.h>

namespace zuft {

namespace {

bool Secure(DeliveryMode mode)
{
    return mode == DeliveryTwowaySecure || mode == DeliveryOnewaySecure || mode == DeliveryBatchOnewaySecure;
}

// Takes the answer of one asynchronous read on a client thread of the communicator.
class ReadCompletion : public IceUtil::Shared
{
public:
    explicit ReadCompletion(IAsyncReader::Done done) : _done(std::move(done)) {}

    void response(const zBufferPtr &buffer)
    {
        std::shared_ptr<Buffer> taken;
        try {
            // The answer is this call's alone: its bytes are moved, not copied.
            taken = ZuSliceConvert::TakeFromSlice(buffer);
        } catch (const IceUtil::Exception &) {
            return failed();
        }
        _done(std::move(taken), nullptr);
    }

    void exception(const Ice::Exception &) { failed(); }

    void failed()
    {
        _done(nullptr, std::make_exception_ptr(ZuFTException(ZuFileClient::ServerProblem)));
    }

private:
    const IAsyncReader::Done _done;
};

// Notes the moment a connection asked for came up.
class ConnectionUp : public IceUtil::Shared
{
public:
    explicit ConnectionUp(std::shared_ptr<std::atomic<IAsyncReader::Clock::rep>> at)
        : _at(std::move(at))
    {
    }

    void response(const Ice::ConnectionPtr &)
    {
        _at->store(IAsyncReader::Clock::now().time_since_epoch().count());
    }

    // The read over it fails the same way and says so.
    void exception(const Ice::Exception &) {}

private:
    const std::shared_ptr<std::atomic<IAsyncReader::Clock::rep>> _at;
};

// Makes the zBuffer of every answer with the buffer of a block already written, so that the
// answer's bytes land in memory in use instead of a fresh allocation.
class PooledBufferFactory : public Ice::ValueFactory
{
public:
    explicit PooledBufferFactory(std::shared_ptr<BlockPool> pool) : _pool(std::move(pool)) {}

    Ice::ValuePtr create(const std::string &type) override
    {
        if (type != zBuffer::ice_staticId())
            return nullptr;
        const zBufferPtr buffer = new zBuffer;
        buffer->data = _pool->Take();
        return buffer;
    }

private:
    const std::shared_ptr<BlockPool> _pool;
};

} // namespace

const char *const ZuFileClient::ServerProblem = "服务器问题";

template<class Call>
auto ZuFileClient::remoteCall(Call call) -> decltype(call())
{
    try {
        return call();
    } catch (const IceUtil::Exception &e) {
        if (_log)
            _log->warning(ZuIceRuntime::Describe(e));
        throw ZuFTException(ServerProblem);
    }
}

ZuFileClient::ZuFileClient(const std::string &host, long tcpPort, long udpPort, long sslPort,
                           DeliveryMode mode, int timeoutMs, const std::string &serverSubject)
    : _mode(mode), _host(host), _tcpPort(tcpPort), _udpPort(udpPort), _sslPort(sslPort),
      _timeoutMs(timeoutMs), _serverSubject(serverSubject), _pool(std::make_shared<BlockPool>()),
      _connectedAt(std::make_shared<std::atomic<Clock::rep>>(0))
{
}

ZuFileClient::~ZuFileClient()
{
    destroyCommunicator();
}

bool ZuFileClient::initialize()
{
    destroyCommunicator();
    _log = new LogI;
    ZuIceRuntime::KeepFreedMemory();
    try {
        Ice::InitializationData init;
        init.properties = ZuIceRuntime::MakeProperties(ZuIceRuntime::ClientPair);
        if (!_serverSubject.empty())
            ZuIceRuntime::RequireServer(init.properties, _serverSubject);
        init.properties->setProperty("Ice.Warn.Connections", "1");
        // The answers of reads under way on several connections are taken in parallel.
        init.properties->setProperty("Ice.ThreadPool.Client.Size", std::to_string(ReadLanes));
        zuicebounds::ZuConnectTries::Apply(init.properties, _timeoutMs, Secure(_mode));
        _communicator = Ice::initialize(init);
        _communicator->getValueFactoryManager()->add(new PooledBufferFactory(_pool),
                                                     zBuffer::ice_staticId());
    } catch (const IceUtil::Exception &e) {
        _log->message(ZuIceRuntime::Describe(e));
        return false;
    }
    // A proxy that cannot be made (a host Ice cannot parse) does not stop the client: each call
    // then fails the way a call to an unreachable server does.
    try {
        _writer = FileWriterPrx::uncheckedCast(makeProxy("ZuFileWriter"));
        _reader = FileReaderPrx::uncheckedCast(makeProxy("ZuFileReader"));
        _readLanes.push_back(_reader);
        for (int lane = 1; lane < ReadLanes; ++lane)
            _readLanes.push_back(_reader->ice_connectionId("zuft-read-" + std::to_string(lane)));
    } catch (const IceUtil::Exception &) {
        _writer = FileWriterPrx();
        _reader = FileReaderPrx();
        _readLanes.clear();
    }
    return true;
}

std::string ZuFileClient::getLog()
{
    return _log ? _log->text() : std::string();
}

bool ZuFileClient::BeginWrite(const std::shared_ptr<File> &file)
{
    return remoteCall([&] { return writer()->begin(ZuSliceConvert::ToSlice(*file)); });
}

bool ZuFileClient::RemoveWrite(const std::shared_ptr<File> &file)
{
    return remoteCall([&] { return writer()->remove(ZuSliceConvert::ToSlice(*file)); });
}

Result ZuFileClient::Write(const std::shared_ptr<Package> &package)
{
    return remoteCall([&] {
        return ZuSliceConvert::FromSlice(writer()->write(ZuSliceConvert::ToSlice(*package)));
    });
}

bool ZuFileClient::IsBeginWrite(const std::shared_ptr<File> &file)
{
    return remoteCall([&] { return writer()->isBegin(ZuSliceConvert::ToSlice(*file)); });
}

std::int64_t ZuFileClient::GetWritedSize(const std::shared_ptr<File> &file)
{
    return remoteCall(
        [&] { return std::int64_t(writer()->getWritedSize(ZuSliceConvert::ToSlice(*file))); });
}

std::shared_ptr<Buffer> ZuFileClient::Read(std::int64_t offset, std::int64_t length,
                                           const std::shared_ptr<File> &file)
{
    // A null reply object is refused by the conversion like any other Ice failure.
    return remoteCall([&] {
        return ZuSliceConvert::TakeFromSlice(reader()->read(offset, length, ZuSliceConvert::ToSlice(*file)));
    });
}

void ZuFileClient::Prepare()
{
    // A connection costs round trips (and a TLS handshake): made while the first block is read,
    // they are up before the reads ahead need them. The first block's own connection is asked
    // for first, so its handshake waits behind none of the others, and the moment it is up is
    // noted. A failure shows in the reads themselves.
    for (std::size_t lane = 0; lane < _readLanes.size(); ++lane) {
        try {
            if (lane == 0) {
                _readLanes[lane]->begin_ice_getConnection(Ice::newCallback_Object_ice_getConnection(
                    IceUtil::Handle<ConnectionUp>(new ConnectionUp(_connectedAt)),
                    &ConnectionUp::response, &ConnectionUp::exception));
            } else {
                _readLanes[lane]->begin_ice_getConnection();
            }
        } catch (const IceUtil::Exception &) {
        }
    }
}

IAsyncReader::Clock::time_point ZuFileClient::ConnectedAt() const
{
    return Clock::time_point(Clock::duration(_connectedAt->load()));
}

void ZuFileClient::ReadAsync(std::int64_t offset, std::int64_t length,
                             const std::shared_ptr<File> &file, Done done)
{
    const IceUtil::Handle<ReadCompletion> completion = new ReadCompletion(std::move(done));
    _sender.Post([this, offset, length, record = ZuSliceConvert::ToSlice(*file),
                  completion](bool send) {
        if (!send)
            return completion->failed();
        try {
            if (_readLanes.empty())
                throw ZuFTException(ServerProblem);
            const FileReaderPrx &lane = _readLanes[_nextLane++ % _readLanes.size()];
            lane->begin_read(offset, length, record,
                             newCallback_FileReader_read(completion, &ReadCompletion::response,
                                                         &ReadCompletion::exception));
        } catch (const IceUtil::Exception &) {
            completion->failed();
        } catch (const ZuFTException &) {
            completion->failed();
        }
    });
}

void ZuFileClient::Recycle(std::vector<std::uint8_t> &&bytes, std::size_t keepAtMost)
{
    _pool->Give(std::move(bytes), keepAtMost);
}

Ice::ObjectPrx ZuFileClient::makeProxy(const std::string &identity) const
{
    const std::string text = identity + ":tcp -h " + _host + " -p " + std::to_string(_tcpPort)
                             + ":ssl -h " + _host + " -p " + std::to_string(_sslPort)
                             + ":udp -h " + _host + " -p " + std::to_string(_udpPort);
    Ice::ObjectPrx proxy = _communicator->stringToProxy(text);
    switch (_mode) {
    case DeliveryTwoway:
        proxy = proxy->ice_twoway();
        break;
    case DeliveryTwowaySecure:
        proxy = proxy->ice_twoway()->ice_secure(true);
        break;
    case DeliveryOneway:
        proxy = proxy->ice_oneway();
        break;
    case DeliveryOnewaySecure:
        proxy = proxy->ice_oneway()->ice_secure(true);
        break;
    case DeliveryBatchOneway:
        proxy = proxy->ice_batchOneway();
        break;
    case DeliveryBatchOnewaySecure:
        proxy = proxy->ice_batchOneway()->ice_secure(true);
        break;
    case DeliveryDatagram:
        proxy = proxy->ice_datagram();
        break;
    case DeliveryBatchDatagram:
        proxy = proxy->ice_batchDatagram();
        break;
    }
    // Since Ice 3.6 ice_timeout bounds only connecting and each network read or write; the
    // invocation time-out bounds the whole call, so a server that accepts and never answers
    // fails the call after the time-out too.
    if (_timeoutMs > 0)
        proxy = proxy->ice_timeout(_timeoutMs)->ice_invocationTimeout(_timeoutMs);
    return proxy;
}

void ZuFileClient::destroyCommunicator()
{
    // No read is sent once the lanes go; those not sent yet fail.
    _sender.Stop();
    _writer = FileWriterPrx();
    _reader = FileReaderPrx();
    _readLanes.clear();
    ZuIceRuntime::Destroy(_communicator);
}

const FileWriterPrx &ZuFileClient::writer() const
{
    if (!_writer)
        throw ZuFTException(ServerProblem);
    return _writer;
}

const FileReaderPrx &ZuFileClient::reader() const
{
    if (!_reader)
        throw ZuFTException(ServerProblem);
    return _reader;
}

} // namespace zuft
