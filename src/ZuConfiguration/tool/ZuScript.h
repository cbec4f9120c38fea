#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"

#include <QByteArray>
#include <QObject>
#include <QScriptable>
#include <QScriptValue>
#include <QString>

#include <exception>
#include <memory>

namespace zuconfiguration {

class ZuIDevice;
class ZuIIO;
class ZuIWorkSite;
class ZuScriptEngine;
class ZuScriptTimeLimit;

// What one script run talks to, as the object "ZuScript": it holds the byte buffer a request
// script builds or an accept script takes apart, writes property values and starts IOs.
//
// One object serves one run: its owner makes it, calls Run once, reads what it needs (the buffer,
// the result) and destroys it. The engine of the run is held until then, so the result stays
// valid. Engines come from the thread's ZuScriptEnginePool: each run sees a global object of its
// own, so nothing a script leaves in the global object reaches another run.
// Failures reach the caller of Run as ZuException (see Run).
//
// Bytes cross to scripts as numbers: GetByte gives -128..127, PushByte and SetByte store the low
// eight bits. The buffer holds at most MaxBufferSize bytes.
//
// A run ends at its time limit (RunTimeLimit) whatever its code does: every function, catch and
// finally block and loop of its text, and of code it makes with eval or Function, checks the
// limit (ZuScriptInstrumenter), a for ... in every so many keys (ZuScriptKeyWalk), and the natives that
// walk a length do only after checking it (ZuScriptGuards): the Array.prototype methods,
// Function.prototype.apply and JSON.stringify refuse with a RangeError a length above
// MaxArrayLength (an array, an array-like object, the arrays concat joins together, the arrays
// JSON.stringify meets), sort one above MaxSortedObjectLength on an object that is not an array,
// and a length given by a getter or by an object. The natives whose work grows with a text keep
// their answers and check the limit as they go: indexOf, lastIndexOf, split, replace, match and
// search of String.prototype (ZuScriptStringGuards, which leave small work to the engine and
// refuse a global replace that would make its text more than 16 Mi characters longer) and JSON.parse
// (ZuScriptJsonParse). Kept for the run itself and refused in scripts: names
// beginning with "$zu" (ZuScriptRewriter; as variables in eval and Function text too), eval named
// other than in a direct call, Function parameters that are not plain names, JSON.stringify with
// a list of names. One match of a regular expression is the engine's own work,
// which nothing cuts: a run inside one ends when it does, and is reported as timed out.
//
// Nothing a script does takes the process down where the engine would: an accessor made without
// a setter gets one that ignores the write (ZuScriptAccessorGuards), and a regular expression
// whose groups nest deeper than 256 is refused wherever its pattern would reach the engine
// (ZuScriptRegExpNesting).
class ZUCONFIGURATION_EXPORT ZuScript : public QObject, protected QScriptable
{
    Q_OBJECT

public:
    static constexpr int MaxBufferSize = 64 * 1024;
    static constexpr int DefaultRunTimeLimitMs = 5000;
    // The longest length a native walks for a script (see above).
    static constexpr quint32 MaxArrayLength = 64 * 1024;
    // The longest object that is not an array sort takes.
    static constexpr quint32 MaxSortedObjectLength = 1024;

    ZuScript(ZuIWorkSite *workSite, ZuIDevice *device, bool canSetValue, bool canCallIO);
    ~ZuScript() override;

    // One run: rewrites source (ZuScriptRewriter), evaluates it as the body of a function and
    // calls it, as if in a new engine. initialBytes start the buffer (the received package of an
    // accept script). Throws ZuException "执行脚本失败：" with the script error and its backtrace
    // for a script that does not parse or throws, or with why a script may not run (above),
    // "执行脚本失败：运行超过N毫秒" for one that ran past the time limit (always, even when it
    // ended by itself after it) and "执行脚本失败：线程正在结束" for one whose thread is asked to
    // end; a failure inside SetValue or CallIO leaves the run with its own exception. What the run
    // did before stays done.
    QScriptValue Run(const QString &source, const QByteArray &initialBytes = QByteArray());

    void SetArguments(const IOArguments &arguments) { m_arguments = arguments; }
    const IOArguments &GetArguments() const { return m_arguments; }
    // The IO CallIO runs (not owned).
    void SetIO(ZuIIO *io) { m_io = io; }
    const QByteArray &GetBuffer() const { return m_buffer; }

    // The values of one IO call: text split at commas, one value per property of the IO. A value
    // naming a property (a value handed in, a full identifier, a name relative to the device)
    // stands for that property's value.
    IOArguments ParseArguments(ZuIIO &io, const QString &text) const;

    // The longest a run may take before it is aborted (process-wide; 5000 ms unless changed).
    static void SetRunTimeLimit(int ms);
    static int RunTimeLimit();
    // The runs begun in this process so far; each takes the limit in force when it begins.
    static qint64 RunsBegun();

    // Writes a property value, unless values may not be set. An id of one part is taken relative
    // to the device, of two parts relative to the work site; it goes to the device when it lies
    // below the device's identifier, else to the work site. A failed set is logged, not thrown.
    Q_INVOKABLE void SetValue(const QString &id, const QString &value);
    // Runs the IO with the values in param: "20, 30" once now, "0: 20, 30 5000: 21, 31" as steps
    // each after its delay in milliseconds.
    Q_INVOKABLE virtual void CallIO(const QString &param);
    Q_INVOKABLE void PushByte(int c);
    Q_INVOKABLE int GetByte(int index) const;
    Q_INVOKABLE void SetByte(int index, int c);
    Q_INVOKABLE void ResetByte();
    Q_INVOKABLE void AssignByte(int size);
    Q_INVOKABLE int GetByteSize(int size = 0) const;

private:
    template <typename F>
    void Guarded(F body);
    void ByteError(const QString &message) const;
    void ThrowIfFailed(const ZuScriptTimeLimit &limit);
    void ReleaseEngine();
    ZuFieldPtr NamedValue(const QString &text) const;

    IOArguments m_arguments;
    ZuIWorkSite *m_workSite;
    ZuIDevice *m_device;
    bool m_canSetValue;
    bool m_canCallIO;
    QByteArray m_buffer;
    ZuIIO *m_io = nullptr;

    std::unique_ptr<ZuScriptEngine> m_engine;
    std::exception_ptr m_failure;
};

} // namespace zuconfiguration
