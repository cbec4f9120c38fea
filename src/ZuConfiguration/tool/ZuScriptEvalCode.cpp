#include "ZuScriptEvalCode.h"

#include "ZuScriptInstrumenter.h"

#include <QPointer>
#include <QScriptEngine>

namespace zuconfiguration {

namespace {

// The code of the engine whose eval ran last on this thread (cleared when that engine goes).
thread_local QPointer<ZuScriptEvalCode> t_code;

} // namespace

ZuScriptEvalCode::ZuScriptEvalCode(QScriptEngine *engine)
    : QObject(engine)
{
}

ZuScriptEvalCode &ZuScriptEvalCode::Of(QScriptEngine *engine)
{
    if (!t_code || t_code->parent() != engine) {
        t_code = engine->findChild<ZuScriptEvalCode *>(QString(), Qt::FindDirectChildrenOnly);
        if (!t_code)
            t_code = new ZuScriptEvalCode(engine); // the engine owns it
    }
    return *t_code;
}

ZuScriptEvalCode::Code ZuScriptEvalCode::Make(const QString &source, bool &keepable)
{
    Code code;
    keepable = source.size() <= MaxKeptLength;
    // No variable of eval text may be named as those the run keeps for itself (a for ... in's
    // state is one); property names such as those of the checks are harmless.
    const QString reserved = ZuScriptInstrumenter::ReservedNameIn(ZuScriptInstrumenter::EngineText(source), true);
    if (!reserved.isEmpty()) {
        code.refusal = QStringLiteral("脚本不能使用保留的名字%1").arg(reserved);
        return code;
    }
    const ZuScriptInstrumenter::Prepared checked = ZuScriptInstrumenter::Prepare(source, ZuScriptInstrumenter::Code::Eval);
    if (checked.use == ZuScriptInstrumenter::Use::Refused) {
        code.refusal = checked.refusal.isEmpty() ? QStringLiteral("无法确认代码的结构：括号、字符串或注释没有结束")
                                                 : checked.refusal;
        return code;
    }
    keepable = keepable && !checked.namesLoopState;
    code.text = checked.text;
    code.program = QScriptProgram(code.text);
    return code;
}

ZuScriptEvalCode::Code ZuScriptEvalCode::Find(const QString &source)
{
    const auto kept = m_kept.constFind(source);
    if (kept != m_kept.constEnd())
        return kept.value();
    bool keepable = false;
    const Code code = Make(source, keepable);
    if (!keepable)
        return code;
    const int characters = source.size() + code.text.size();
    if (m_kept.size() >= MaxKept || m_keptCharacters + characters > MaxKeptCharacters) {
        m_kept.clear();
        m_keptCharacters = 0;
    }
    m_kept.insert(source, code);
    m_keptCharacters += characters;
    return code;
}

} // namespace zuconfiguration
