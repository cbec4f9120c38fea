#pragma once

#include "zubrowser_global.h"

#include <QString>

// Starts the updater at the browser's start: the program "ZuUpdater" of the browser's own
// folder, with that folder as its working folder, without waiting for it or looking at what it
// does. Never a program of the working folder, where a planted file would run.
class ZUBROWSER_EXPORT ZuBUpdaterLauncher
{
public:
    static const char ProgramName[];

    // Starts programFolder/ZuUpdater; false when there is no such program or it did not start.
    static bool start(const QString &programFolder);
};
