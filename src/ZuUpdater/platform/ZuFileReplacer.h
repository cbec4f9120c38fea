#pragma once

#include <QString>

// Puts a new file in place of an installed one so that the installed path always holds either the
// old file or the new one, whole, also when the process is killed in the middle:
// 1. the new content is written to a temporary file of a fixed name beside the target
//    (target + TemporarySuffix), replacing whatever a killed run left there (it is deleted first,
//    never written through: a link there leads nowhere);
// 2. it is flushed to the disk and given its mode: the mode of the file it replaces, or, for a new
//    file, read and write for its owner and read for others, with execute bits where read bits are
//    when it begins like a program (an ELF header or "#!"), since the update format carries no
//    mode and a program without them never starts again;
// 3. it is renamed over the target (a running program or a loaded library keeps its old file
//    until it ends). A target that is a folder, or any failure, leaves the old target as it was and
//    removes the temporary file.
class ZuFileReplacer
{
public:
    static const char *const TemporarySuffix;

    // False with the reason in error.
    static bool Replace(const QString &source, const QString &target, QString *error);
};
