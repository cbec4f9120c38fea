/*
 * Answers the translation server from a Script shared with the test, which may read and release it
 * from another thread under its mutex. TranslateWord records the text, waits if told to, then
 * picks the answer.
 */
#include "TestTranslaterListener.h"

#include <QDeadlineTimer>

void TestTranslaterListener::Script::release()
{
    QMutexLocker locker(&mutex);
    released = true;
    wake.wakeAll();
}

QStringList TestTranslaterListener::Script::asked() const
{
    QMutexLocker locker(&mutex);
    return askedTexts;
}

int TestTranslaterListener::Script::askedCount() const
{
    QMutexLocker locker(&mutex);
    return askedTexts.size();
}

TestTranslaterListener::TestTranslaterListener(std::shared_ptr<Script> script)
    : m_script(std::move(script))
{
}

bool TestTranslaterListener::TranslateWord(const QString &text, QString &translation)
{
    Script &s = *m_script;
    QMutexLocker locker(&s.mutex);
    s.askedTexts.append(text);
    // Without the isEmpty test, an empty text would match an unset blockOn and block.
    if (!s.blockOn.isEmpty() && text == s.blockOn) {
        while (!s.released)
            s.wake.wait(&s.mutex);
    } else if (s.delayMs > 0) {
        QDeadlineTimer deadline(s.delayMs);
        while (!s.released && !deadline.hasExpired())
            s.wake.wait(&s.mutex, deadline);
    }
    // Comes before the dictionary: a text in both fails once, then gets its entry.
    if (s.failOnce.remove(text))
        return false;
    if (s.writeNothing.contains(text))
        return true;
    if (s.dictionary.contains(text)) {
        translation = s.dictionary.value(text);
        return true;
    }
    if (s.prefix.isEmpty())
        return false;
    translation = s.prefix + text;
    return true;
}
