#pragma once

#include "zuqtbase_global.h"

// The local time zone of a process that uses the base library is read once.
//
// Every local date-time Qt makes (a record's date-time read from its text among them) is checked
// against the zone, and with TZ unset the C library then looks at the zone file on disk again,
// each time. When the library is loaded and TZ is not set, it sets TZ to ":/etc/localtime": the
// zone the C library uses by default, and a value Qt knows as "the system zone". The zone is then
// read once per process, so a change of the system's zone reaches a program at its next start
// (child processes inherit the same setting). A TZ the program was started with is kept.
class ZUQTBASE_EXPORT ZuLocalTimeZone
{
public:
    // The TZ value the program was started with; empty when it had none (or an empty one).
    static const char *TzAtStart();
};
