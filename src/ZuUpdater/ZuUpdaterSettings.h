#pragma once

#include <QString>

// What the updater reads once at start, in main, before anything else runs:
// - "ZuUpdater.ini" beside the program: the default file-server host ("FileServer/host"), used by
//   an Ice transfer that names no server and, as a folder, by the local copy. Missing file or key:
//   "127.0.0.1".
//   "Security/refusePlainHttp" (true or false, false when missing): whether an HTTP transfer whose
//   url is not https is refused; either way it is logged as unauthenticated.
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

    // Reads the ini file of programFolder and the environment. Called once, from main.
    static void Load(const QString &programFolder);

    static QString DefaultHost();
    static bool RefusesPlainHttp();
    static AutoAnswer GetAutoAnswer();

private:
    static ZuUpdaterSettings &Instance();

    QString m_defaultHost = QStringLiteral("127.0.0.1");
    bool m_refusePlainHttp = false;
    AutoAnswer m_autoAnswer = AutoAnswer::None;
};
