/*
 * Runs one piece of script text and serves the calls that script makes back into C++. Run rewrites
 * the text, takes an engine from the pool, publishes this object as a global and evaluates under a
 * time limit; ThrowIfFailed then turns whatever stopped the script into a C++ exception. During
 * evaluation the byte methods work on m_buffer, while SetValue and CallIO go through Guarded,
 * which parks a C++ exception in m_failure until evaluation has returned. The engine stays in
 * m_engine until the next Run or destruction.
 */
#include "ZuScript.h"

#include "ZuException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuIO/ZuIProgramControl.h"
#include "ZuIO/ZuMultiProgramControl.h"
#include "ZuIO/ZuSingleProgramControl.h"
#include "ZuChannel/ZuIChannel.h"
#include "ZuLog.h"
#include "ZuScriptEngine.h"
#include "ZuScriptEnginePool.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptRewriter.h"
#include "ZuScriptTimeLimit.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIProperty.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QRegularExpression>
#include <QScriptContext>
#include <QScriptEngine>

#include <atomic>

namespace zuconfiguration {

namespace {

// Shared by every thread that runs scripts, hence atomic. Run reads it once per run, so a change
// does not reach a run already under way.
std::atomic<int> g_runTimeLimitMs{ZuScript::DefaultRunTimeLimitMs};
std::atomic<qint64> g_runsBegun{0};

const QString kRunFailed = QStringLiteral("执行脚本失败：");

// The IO's own control when it is of the wanted kind (a host may have set one), else a new one.
QSharedPointer<ZuIProgramControl> controlFor(ZuIIO &io, ProgramControlKind kind)
{
    const QSharedPointer<ZuIProgramControl> own = io.getProgramControl();
    // Run arguments or steps are set on a clone, so the control the IO holds is not the object
    // queued on the channel.
    if (own && own->GetProgramControlKind() == kind)
        return QSharedPointer<ZuIProgramControl>(own->Clone());
    if (kind == MultiProgramControl)
        return QSharedPointer<ZuIProgramControl>(new ZuMultiProgramControl);
    return QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl);
}

} // namespace

// Both pointers are kept without ownership and either may be null; the methods test them before
// use. They must stay valid for as long as scripts can call this object.
ZuScript::ZuScript(ZuIWorkSite *workSite, ZuIDevice *device, bool canSetValue, bool canCallIO)
    : m_workSite(workSite)
    , m_device(device)
    , m_canSetValue(canSetValue)
    , m_canCallIO(canCallIO)
{
}

ZuScript::~ZuScript()
{
    ReleaseEngine();
}

// Also reached with no engine held, on the first Run and when an object that never ran is
// destroyed, so the pool has to accept a null pointer.
void ZuScript::ReleaseEngine()
{
    ZuScriptEnginePool::Give(std::move(m_engine));
}

void ZuScript::SetRunTimeLimit(int ms)
{
    g_runTimeLimitMs = ms;
}

int ZuScript::RunTimeLimit()
{
    return g_runTimeLimitMs;
}

qint64 ZuScript::RunsBegun()
{
    return g_runsBegun;
}

QScriptValue ZuScript::Run(const QString &source, const QByteArray &initialBytes)
{
    m_buffer = initialBytes;
    m_failure = nullptr;
    // A second Run gives up the engine of the first, so a QScriptValue kept from the earlier run
    // must not be used after this point.
    ReleaseEngine();

    ZuScriptRewriter rewriter(m_arguments, m_workSite, m_device, m_canCallIO);
    // Every scan reads the text the engine will read.
    const ZuScriptRewriter::Result rewritten = rewriter.Rewrite(ZuScriptInstrumenter::EngineText(source));

    m_engine = ZuScriptEnginePool::Take();
    QScriptEngine &engine = m_engine->Engine();
    QScriptValue global = m_engine->BeginRun();
    // QtOwnership keeps the engine from deleting this object, which belongs to the C++ caller. The
    // exclusions hide deleteLater and the inherited QObject members from scripts.
    global.setProperty(QStringLiteral("ZuScript"),
                       engine.newQObject(this, QScriptEngine::QtOwnership,
                                         QScriptEngine::ExcludeDeleteLater | QScriptEngine::ExcludeSuperClassContents));
    for (const auto &value : rewritten.globals)
        global.setProperty(value.first, value.second);

    // Counted before the limit is taken: a run counted after a change of the limit runs under it.
    ++g_runsBegun;
    ZuScriptTimeLimit limit(engine, RunTimeLimit());
    QString refusal;
    const QScriptValue result = m_engine->Evaluate(rewritten.text, refusal);
    if (!refusal.isEmpty())
        throw ZuException(kRunFailed + refusal);
    // Comes before ThrowIfFailed, which reads from limit whether and why the run was stopped.
    limit.Finish();
    ThrowIfFailed(limit);
    return result;
}

// The order decides which cause is reported: a C++ exception kept by Guarded first, then the time
// limit, then the interrupted thread, and last an ordinary script error. An aborted run may match
// several of these.
void ZuScript::ThrowIfFailed(const ZuScriptTimeLimit &limit)
{
    QScriptEngine &engine = m_engine->Engine();
    if (m_failure || limit.Stopped() != ZuScriptTimeLimit::NotStopped)
        m_engine->Spoil(); // aborted: the engine's state after an abort is not relied on
    if (m_failure) {
        // The member is emptied before rethrowing, so the exception is owned by this local alone
        // and cannot be reported twice.
        const std::exception_ptr failure = m_failure;
        m_failure = nullptr;
        engine.clearExceptions();
        std::rethrow_exception(failure);
    }
    if (limit.Stopped() == ZuScriptTimeLimit::TimedOut) {
        engine.clearExceptions();
        throw ZuException(kRunFailed + QStringLiteral("运行超过%1毫秒").arg(limit.LimitMs()));
    }
    if (limit.Stopped() == ZuScriptTimeLimit::Interrupted) {
        engine.clearExceptions();
        throw ZuException(kRunFailed + QStringLiteral("线程正在结束"));
    }
    // Reached only when nothing aborted the run, so the engine is not spoiled here; the message is
    // read out before clearExceptions discards it.
    if (engine.hasUncaughtException()) {
        const QString message = kRunFailed + engine.uncaughtException().toString()
            + engine.uncaughtExceptionBacktrace().join(QStringLiteral("/n"));
        engine.clearExceptions();
        throw ZuException(message);
    }
}

template <typename F>
void ZuScript::Guarded(F body)
{
    // Null when C++ calls the method directly instead of a script. Then no engine frames lie in
    // between and the exception can go straight to the caller.
    QScriptEngine *calling = QScriptable::engine();
    if (!calling) {
        body();
        return;
    }
    // No C++ exception may unwind through the engine: keep it, stop the run (a script cannot catch
    // that), and let Run throw it with its own type and text.
    try {
        body();
    } catch (...) {
        // The first failure wins: a later one raised before the abort takes effect does not
        // replace the original cause.
        if (!m_failure)
            m_failure = std::current_exception();
        calling->abortEvaluation();
    }
}

void ZuScript::SetValue(const QString &id, const QString &value)
{
    Guarded([&] {
        // Without permission the call does nothing and the script carries on, with no error and no
        // log entry.
        if (!m_canSetValue)
            return;
        ZuIdentify target(id);
        // An id of three or more parts is used as written, and so is a shorter one whose device or
        // work site is missing.
        const int parts = target.Count();
        if (parts == 1 && m_device)
            target = m_device->GetIdentify().Add(target);
        else if (parts == 2 && m_workSite)
            target = m_workSite->GetIdentify().Add(target);

        bool ok = false;
        // The device is asked first. A target outside it with no work site to take it ends the
        // run, whereas a set that is merely refused is logged below.
        if (m_device && m_device->GetIdentify().Contains(target))
            ok = m_device->SetPropertyValue(target, value);
        else if (!m_workSite)
            throw ZuException(QStringLiteral("脚本最终没有赋值"));
        else
            ok = m_workSite->SetPropertyValue(target, value);
        if (!ok) {
            ZU_LOG(zulog::KindError, "脚本设置值失败 ID：%s 值：%s", target.ToString().toUtf8().constData(),
                   value.toUtf8().constData());
        }
    });
}

void ZuScript::CallIO(const QString &param)
{
    Guarded([&] {
        if (!m_io)
            throw ZuException(QStringLiteral("没有要执行的IO"));

        // Digits followed by a colon start a step, so a value written like 12:30 would be read as
        // a step mark too.
        static const QRegularExpression stepMark(QStringLiteral("\\d+\\s*:\\s*"));
        static const QRegularExpression colon(QStringLiteral("\\s*:\\s*"));
        QList<QRegularExpressionMatch> marks;
        QRegularExpressionMatchIterator it = stepMark.globalMatch(param);
        while (it.hasNext())
            marks.append(it.next());

        QSharedPointer<ZuIProgramControl> control;
        if (marks.isEmpty()) {
            // Parsed even when IOs may not be called, so a wrong count or an unknown property
            // still fails the run. The channel lookup below is likewise done; only the queuing is
            // left out, because control stays null.
            const IOArguments arguments = ParseArguments(*m_io, param);
            if (m_canCallIO) {
                control = controlFor(*m_io, SingleProgramControl);
                control->SetArguments(arguments);
            }
        } else {
            QList<ProgramStep> steps;
            // A step's values run from the end of its mark to the start of the next, or to the end
            // of the text. In "0: 20, 30 5000: 21, 31" the marks are "0: " and "5000: ", giving
            // "20, 30 " after 0 and "21, 31" after 5000. Text before the first mark is ignored.
            for (int k = 0; k < marks.size(); ++k) {
                const long delay = marks.at(k).captured(0).split(colon).first().toLong();
                const int from = marks.at(k).capturedEnd();
                const int to = k + 1 < marks.size() ? marks.at(k + 1).capturedStart() : param.size();
                steps.append(ProgramStep{delay, ParseArguments(*m_io, param.mid(from, to - from))});
            }
            if (m_canCallIO) {
                control = controlFor(*m_io, MultiProgramControl);
                control->SetSteps(steps);
            }
        }

        // An IO without a device yields an empty identifier, and without a work site no lookup is
        // made.
        const ZuIDevice *device = m_io->GetDevice();
        const ZuIdentify channelId = device ? device->GetChannelId() : ZuIdentify();
        const QSharedPointer<ZuIChannel> channel = m_workSite ? m_workSite->FindChannel(channelId)
                                                              : QSharedPointer<ZuIChannel>();
        if (!channel)
            throw ZuException(QStringLiteral("没有找到信道：%1").arg(channelId.ToString()));
        if (control)
            m_io->PushTaskToChannel(*channel, control);
    });
}

IOArguments ZuScript::ParseArguments(ZuIIO &io, const QString &text) const
{
    static const QRegularExpression comma(QStringLiteral("\\s*,\\s*"));
    const QString trimmed = text.trimmed();
    // Splitting an empty string would give one empty value, so it is treated as no values; that
    // lets an IO without properties be called with empty text.
    const QStringList values = trimmed.isEmpty() ? QStringList() : trimmed.split(comma);
    const QList<ZuIdentify> properties = io.GetPropertys();
    if (properties.size() != values.size()) {
        throw ZuException(QStringLiteral("执行IO的参数设置不匹配 IO数量：%1，参数数量：%2")
                              .arg(properties.size())
                              .arg(values.size()));
    }

    ZuIDevice *device = io.GetDevice();
    ZuIWorkSite *site = device ? device->GetWorkSite() : nullptr;
    IOArguments arguments;
    for (int i = 0; i < properties.size(); ++i) {
        // Looked up through the IO's own device and its work site, which need not be the ones this
        // object was made with.
        const QSharedPointer<ZuIProperty> property =
            site ? site->FindProperty(properties.at(i))
                 : (device ? device->FindProperty(properties.at(i)) : QSharedPointer<ZuIProperty>());
        if (!property)
            throw ZuException(QStringLiteral("没有找到属性：") + properties.at(i).ToString());
        // Filling a clone leaves the property's current value alone and gives the argument the
        // property's own field type.
        const ZuFieldPtr value = property->CloneValueField();
        if (const ZuFieldPtr named = NamedValue(values.at(i)))
            value->CopyValue(*named);
        else
            value->FromString(values.at(i));
        arguments.append(qMakePair(properties.at(i), value));
    }
    return arguments;
}

// Handed-in arguments take precedence over properties of the same name. A null result means the
// text names nothing, and ParseArguments then reads it as a literal.
ZuFieldPtr ZuScript::NamedValue(const QString &text) const
{
    if (text.isEmpty())
        return ZuFieldPtr();
    for (const auto &argument : m_arguments) {
        if (argument.first.ToString() == text)
            return argument.second;
    }
    const ZuIdentify id(text);
    QSharedPointer<ZuIProperty> property;
    if (m_workSite)
        property = m_workSite->FindProperty(id);
    else if (m_device)
        property = m_device->FindProperty(id);
    // Second try, taking the text as a name relative to the device.
    if (!property && m_device)
        property = m_device->FindProperty(m_device->GetIdentify().Add(id));
    return property ? property->CloneValueField() : ZuFieldPtr();
}

// Called from a script this raises a RangeError, which the script may catch, and returns normally;
// callers must therefore return right after it. Called from C++ it throws.
void ZuScript::ByteError(const QString &message) const
{
    if (QScriptContext *calling = QScriptable::context())
        calling->throwError(QScriptContext::RangeError, message);
    else
        throw ZuException(message);
}

void ZuScript::PushByte(int c)
{
    if (m_buffer.size() >= MaxBufferSize) {
        ByteError(QStringLiteral("包超过最大长度%1字节").arg(MaxBufferSize));
        return;
    }
    // Keeps the low eight bits: 300 is stored as 44, and -1 as 255.
    m_buffer.append(char(c & 0xFF));
}

int ZuScript::GetByte(int index) const
{
    if (index < 0 || index >= m_buffer.size())
        return 0;
    // The cast makes the sign the same on platforms where char is unsigned: a stored 255 reads as
    // -1.
    return qint8(m_buffer.at(index));
}

void ZuScript::SetByte(int index, int c)
{
    if (index < 0) {
        ByteError(QStringLiteral("字节位置不能为负数：%1").arg(index));
        return;
    }
    if (index >= MaxBufferSize) {
        ByteError(QStringLiteral("包超过最大长度%1字节").arg(MaxBufferSize));
        return;
    }
    // Writing past the end fills the gap with zeros. With 2 bytes held and index 5, 5 + 1 - 2 = 4
    // zeros are added, making 6 bytes, and the last is then overwritten.
    if (index >= m_buffer.size())
        m_buffer.append(QByteArray(index + 1 - m_buffer.size(), '\0'));
    m_buffer[index] = char(c & 0xFF);
}

void ZuScript::ResetByte()
{
    m_buffer.clear();
}

// Resizes while keeping the leading bytes: from 10 to 4 cuts the tail, from 4 to 10 adds six
// zeros, and zero or a negative size empties the buffer.
void ZuScript::AssignByte(int size)
{
    if (size > MaxBufferSize) {
        ByteError(QStringLiteral("包超过最大长度%1字节").arg(MaxBufferSize));
        return;
    }
    if (size <= 0)
        m_buffer.clear();
    else if (size < m_buffer.size())
        m_buffer.truncate(size);
    else
        m_buffer.append(QByteArray(size - m_buffer.size(), '\0'));
}

int ZuScript::GetByteSize(int) const
{
    return m_buffer.size();
}

} // namespace zuconfiguration
