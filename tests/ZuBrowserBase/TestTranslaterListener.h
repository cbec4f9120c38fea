#pragma once

#include "ServerTranslaterListener.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QWaitCondition>

#include <memory>

// A scripted listener for the translation server. The server owns the listener, so the test
// drives and reads it through the shared Script.
class TestTranslaterListener : public ServerTranslaterListener
{
public:
    struct Script
    {
        // Fixed answers; a text not listed gets prefix + text, or no translation when prefix is empty.
        QHash<QString, QString> dictionary;
        QString prefix;
        QSet<QString> failOnce;      // answered false the first time they are asked
        QSet<QString> writeNothing;  // answered true without writing a translation
        int delayMs = 0;             // every text waits this long (until released)
        QString blockOn;             // this text waits until released

        void release();
        QStringList asked() const;
        int askedCount() const;

        mutable QMutex mutex;
        QWaitCondition wake;
        bool released = false;
        QStringList askedTexts;
    };

    explicit TestTranslaterListener(std::shared_ptr<Script> script);

    bool TranslateWord(const QString &text, QString &translation) override;

private:
    std::shared_ptr<Script> m_script;
};
