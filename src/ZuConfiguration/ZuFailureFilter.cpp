/*
 * Keeps for each source the set of texts already reported: Appeared adds to it under the mutex,
 * and Cleared drops the whole set.
 */
#include "ZuFailureFilter.h"

#include "ZuException.h"

namespace zuconfiguration {

bool ZuFailureFilter::Appeared(const QString &source, const QString &text)
{
    QMutexLocker locker(&m_mutex);
    // The index operator creates an empty set for a new source, so the size taken next already
    // counts it.
    QSet<QString> &texts = m_failing[source];
    m_sources = m_failing.size();
    if (texts.contains(text))
        return false;
    texts.insert(text);
    return true;
}

void ZuFailureFilter::Cleared(const QString &source)
{
    if (m_sources == 0)
        return;
    QMutexLocker locker(&m_mutex);
    m_failing.remove(source);
    m_sources = m_failing.size();
}

QString ZuFailureFilter::TextOfCurrent()
{
    try {
        // Throws the current exception again so that the catch clauses can sort it by type; with
        // no exception being handled this would terminate the program.
        throw;
    } catch (const ZuException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace zuconfiguration
