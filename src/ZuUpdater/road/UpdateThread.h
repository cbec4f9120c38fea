#pragma once

#include "ZuIAutoReleaseThread.h"

#include <QString>

class ZuIStartupExecuter;
class ZuUpdater;

namespace zudeployer {
class ZuICommand;
class ZuICommandUserExecute;
class ZuIConfig;
class ZuIFile;
}

// The update road of the updater, run once on a thread of its own: read "config.xml", fetch and
// check the published configuration, decide by version, pause and update mode, download the newer
// files, run the commands and replace the files, store the published configuration as the new
// "config.xml" and clean up. The start-up commands of the local configuration run exactly once on
// every road that gets past reading it (unless the process is ended at once). Everything shown
// goes to the window by queued signals; the thread deletes itself when done and its destructor
// closes the window, which ends the program.
class UpdateThread : public ZuIAutoReleaseThread
{
    Q_OBJECT

public:
    // Connects the signals to window, queued. Started by the window.
    explicit UpdateThread(ZuUpdater *window);
    ~UpdateThread() override;

    void RunLoop() override;

signals:
    void updateOver(bool bTip);
    void closeMain();
    void curTaskShow(QString curTask);
    void progressBarStep(int step);
    void addProgressbarMaxValue(int val);
    void showProgress();

private:
    // The road after the start-up mode was found; its objects all go before the executer runs
    // the start-up commands.
    void RunRoad(zudeployer::ZuIConfig &local, ZuIStartupExecuter &executer);
    bool _DownloadFiles(zudeployer::ZuIConfig &published, zudeployer::ZuIConfig &local,
                        zudeployer::ZuIConfig &downloadRecord);
    bool _ReplaceFiles(zudeployer::ZuIConfig &published, zudeployer::ZuIConfig &replaceRecord,
                       zudeployer::ZuIConfig &local);
    using InsertCommand = zudeployer::ZuICommand *(zudeployer::ZuIConfig::*)(zudeployer::ZuICommand *);
    // Runs the commands in order, each recorded (a clone, put in by insert) in the replacement
    // record as soon as it succeeded; false at the first that fails or cannot be recorded.
    bool RunRecordedCommands(const QList<zudeployer::ZuICommand *> &commands,
                             const zudeployer::ZuICommandUserExecute &user, zudeployer::ZuIConfig &replaceRecord,
                             InsertCommand insert);
    // Stores the replacement record; false, with the log line, when it cannot.
    static bool StoreReplaceRecord(const zudeployer::ZuIConfig &replaceRecord);
    // Takes the files that the live publication does not list (same kind, version and MD5) out of
    // the download record and deletes their downloaded copies, so they are never installed and
    // what the publication lists is fetched anew.
    static void StrikeUnlistedDownloads(const zudeployer::ZuIConfig &published,
                                        zudeployer::ZuIConfig &downloadRecord);
    // Checks every file to copy in the download folder before anything is changed: listed so by
    // the live publication, named inside the install folder, whole (OnDownloaded); a bad one is
    // struck from the download record. True when all are good.
    bool CheckFilesToCopy(const zudeployer::ZuIConfig &published, zudeployer::ZuIConfig &downloadRecord,
                          const QList<zudeployer::ZuIFile *> &files);
    // Deletes "download_config.xml", "replace_config.xml" and the download folder.
    static void RemoveRecords();
    static bool HasRecords();
};
