#include "ZuFailureFilter.h"

namespace zuconfiguration {

bool ZuFailureFilter::Appeared(const QString &source, const QString &text)
{
    QMutexLocker locker(&m_mutex);
    QSet<QString> &texts = m_failing[source];
    if (texts.contains(text))
        return false;
    texts.insert(text);
    return true;
}

void ZuFailureFilter::Cleared(const QString &source)
{
    QMutexLocker locker(&m_mutex);
    m_failing.remove(source);
}

} // namespace zuconfiguration
