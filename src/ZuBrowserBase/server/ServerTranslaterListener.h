#pragma once

#include "zubrowserbase_global.h"

#include <QString>

// What a host program gives the translation server: the translation of one text. The server calls
// it from up to 20 Ice threads at once, so an implementation must be safe for concurrent calls and
// must not touch QObjects of other threads directly.
class ZUBROWSERBASE_EXPORT ServerTranslaterListener
{
public:
    ServerTranslaterListener();
    ServerTranslaterListener(const ServerTranslaterListener &other);
    ServerTranslaterListener &operator=(const ServerTranslaterListener &other);
    virtual ~ServerTranslaterListener();

    // True when translation holds the translation of text. translation comes in empty.
    virtual bool TranslateWord(const QString &text, QString &translation) = 0;
};
