#pragma once

#include <QString>

// What the updater reads once at start, in main, before the update begins:
// - "ZuUpdater.ini" beside the program, UTF-8 text as a user writes it (ZuIniText: a value with
//   a comma is read whole); the log says which file and which file-server host the run went by:
//   "FileServer/host": the default file-server host, used by an Ice transfer that names no server,
//   as the url of an HTTP transfer that names none, and, as a folder, by the local copy. Missing
//   file or key: "127.0.0.1".
//   "Security/allowPlainHttp" (true or false, false when missing): whether an HTTP transfer whose
//   url is not https may be used. Whoever is on the network path of such a transfer writes the
//   publication, and the publication's commands run as the user: it is an explicit choice of the
//   installation's owner, never a default. "Security/refusePlainHttp", the setting of older
//   installations, can only refuse: true refuses plain http whatever allowPlainHttp says, and
//   false allows nothing by itself (it was the default).
// - the environment variable ZU_UPDATER_AUTO_ANSWER ("first" or "second"): when set, every box and
//   the page shower answer by themselves with that button (the page shower closes at once), a box
//   that offers to retry a failing command with its cancel button, and log what they showed.
//   Meant for unattended runs and tests; unset, the user answers.
class ZuUpdaterSettings
{
public:
    enum class AutoAnswer {
        None,
        First,
        Second
    };

    // Reads the ini file of programFolder and the environment, and logs what the run goes by.
    // Called once, from main.
    static void Load(const QString &programFolder);

    static QString DefaultHost();
    static bool AllowsPlainHttp();
    static AutoAnswer GetAutoAnswer();

private:
    static ZuUpdaterSettings &Instance();

    QString m_defaultHost = QStringLiteral("127.0.0.1");
    bool m_allowPlainHttp = false;
    AutoAnswer m_autoAnswer = AutoAnswer::None;
};
