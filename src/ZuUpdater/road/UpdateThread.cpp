/*
 * Runs one update from start to end on its own thread: it reads the local configuration, fetches
 * the published one, compares versions, asks the user, downloads, replaces files and stores the
 * new config.xml. Two records on disk, one of downloaded files and one of installed files and
 * executed commands, let a later run resume where this one stopped. They are therefore removed
 * only after config.xml has been stored, or when a run finds the versions already settled. The
 * window is reached through queued signals alone.
 */
#include "UpdateThread.h"

#include "CommandUserExecute.h"
#include "ConfigInitHelper_Download.h"
#include "ConfigInitHelper_Replace.h"
#include "ConfigInitHelper_localConfig.h"
#include "ConfigInitHelper_webConfig.h"
#include "FileTransferHelper.h"
#include "FileUpdaterDownloadListener.h"
#include "UpdateUserDefine.h"
#include "ZuBaseFunction.h"
#include "ZuDeployerFactories.h"
#include "ZuFileOnDownloadHelper.h"
#include "ZuFileReplacer.h"
#include "ZuICommand.h"
#include "ZuICommandUserExecute.h"
#include "ZuIConfig.h"
#include "ZuIFile.h"
#include "ZuIFileTransfer.h"
#include "ZuIStartup.h"
#include "ZuIStartupExecuter.h"
#include "ZuIUpdate.h"
#include "ZuInstallPath.h"
#include "ZuLivePublication.h"
#include "ZuLog.h"
#include "ZuPublicationCheck.h"
#include "ZuRunReport.h"
#include "ZuSingletonFactory.h"
#include "ZuThreadAutoEnd.h"
#include "ZuTransferTrust.h"
#include "ZuUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWaitCondition>

#include <memory>

using namespace zudeployer;

namespace {

ZuConfigFactory &Configs()
{
    return ZuSingletonFactory<ConfigKind, ZuIConfig>::Instance(&g_RegisterConfigs);
}

// The transfer a configuration owns. Starting and ending it changes no stored value.
ZuIFileTransfer *TransferOf(const ZuIConfig &config)
{
    return const_cast<ZuIFileTransfer *>(config.GetTransfer());
}

// Ends a started transfer on every way out of a scope, before its listener goes.
class TransferEnd
{
public:
    explicit TransferEnd(ZuIFileTransfer &transfer)
        : m_transfer(transfer)
    {
    }
    ~TransferEnd() { m_transfer.EndTransfer(); }
    TransferEnd(const TransferEnd &) = delete;
    TransferEnd &operator=(const TransferEnd &) = delete;

private:
    ZuIFileTransfer &m_transfer;
};

void LogCommand(const ZuICommand &command)
{
    ZU_LOG(zulog::KindInfo, "执行命令：%s %s %s",
           qUtf8Printable(ZuICommand::s_GetCommandKindTitle(command.GetCommandKind())),
           qUtf8Printable(command.GetFileName()), qUtf8Printable(command.GetCommandText()));
}

// The members of first that are also members of second (the same objects), in first's order.
template <typename T>
QList<T *> Both(const QList<T *> &first, const QList<T *> &second)
{
    // Membership is tested by address, so both lists must come from the same configuration. With
    // first {a, b, c} and second {c, a} the result is {a, c}; the objects stay with their owner.
    QList<T *> both;
    for (T *item : first) {
        if (second.contains(item))
            both.append(item);
    }
    return both;
}

std::unique_ptr<ZuIConfig> MakeRecord(const ZuIConfigInitHelper &helper)
{
    // Null only when the factory cannot make the object. The result of Initialize is not passed
    // on, so callers test the pointer alone.
    std::unique_ptr<ZuIConfig> record(Configs().Create(ConfigLocal));
    if (record)
        record->Initialize(helper);
    return record;
}

} // namespace

UpdateThread::UpdateThread(ZuUpdater *window)
{
    // Signals are emitted on the update thread while widgets may be touched only in the GUI
    // thread, so each connection is queued.
    connect(this, &UpdateThread::closeMain, window, &QWidget::close, Qt::QueuedConnection);
    connect(this, &UpdateThread::updateOver, window, &ZuUpdater::_onUpdateOver, Qt::QueuedConnection);
    connect(this, &UpdateThread::curTaskShow, window, &ZuUpdater::_onCurTaskShow, Qt::QueuedConnection);
    connect(this, &UpdateThread::progressBarStep, window, &ZuUpdater::_onProgressBarStep, Qt::QueuedConnection);
    connect(this, &UpdateThread::showProgress, window, &ZuUpdater::_onShowProgress, Qt::QueuedConnection);
    connect(this, &UpdateThread::addProgressbarMaxValue, window, &ZuUpdater::_onAddProgressbarMaxValue,
            Qt::QueuedConnection);
}

UpdateThread::~UpdateThread()
{
    // The connections still exist here, since the QObject base is destroyed later; the queued
    // close is delivered to the window even after this object is gone.
    emit closeMain();
}

void UpdateThread::RunLoop()
{
    // Declared first and so destroyed last, after the executer and the local configuration.
    ZuThreadAutoEnd autoEnd(*this);
    ZU_LOG(zulog::KindInfo, "更新程序开始执行");
    ZU_LOG(zulog::KindInfo, "开始读取本地配置信息");
    const std::unique_ptr<ZuIConfig> local(Configs().Create(ConfigLocal));
    if (!local || !local->Initialize(ConfigInitHelper_localConfig())) {
        ZU_LOG(zulog::KindTrace, "本地配置读取失败！");
        return;
    }
    const ZuIStartup *startup = local->GetStartup();
    if (!startup) {
        ZU_LOG(zulog::KindTrace, "启动方式为空值！");
        return;
    }
    // The executer works with the startup object of the local configuration; being declared after
    // it, it is also destroyed before it.
    ZuIStartupExecuter executer(startup);
    RunRoad(*local, executer);
}

void UpdateThread::RunRoad(ZuIConfig &local, ZuIStartupExecuter &executer)
{
    const QString installFolder = ConfigInitHelper_localConfig::InWorkingDirectory(QString());
    const ConfigInitHelper_localConfig localHelper;

    ZU_LOG(zulog::KindInfo, "开始下载web配置文件");
    const std::unique_ptr<ZuIConfig> published(Configs().Create(local.GetWebConfigKind()));
    // A kind that the factory does not know gives null, and any kind but ConfigWeb is refused as
    // well, before anything is fetched.
    if (!published || published->GetConfigKind() != ConfigWeb) {
        ZU_LOG(zulog::KindError, "config.xml names no published configuration (kind %ld)",
               long(local.GetWebConfigKind()));
        ZU_LOG(zulog::KindTrace, "web配置下载失败！");
        return;
    }
    // The published configuration is fetched through the transfer that the local one names.
    const ConfigInitHelper_webConfig webHelper(local.GetProjectName(), TransferOf(local));
    if (!published->Initialize(webHelper) || !ZuPublicationCheck::IsAcceptable(*published, installFolder)) {
        ZU_LOG(zulog::KindTrace, "web配置下载失败！");
        return;
    }

    ZU_LOG(zulog::KindInfo, "下载web配置文件完成");
    // An older publication is no update either: local 8 against published 7 ends here just as 7
    // against 7 does.
    if (local.GetConfigVersion() >= published->GetConfigVersion()) {
        ZU_LOG(zulog::KindInfo, "配置版本一致，无需更新");
        // The run's outcome is reported at its four regular ends: current, paused, declined and
        // updated. The failing returns of this method do not report one.
        ZuRunReport::End(ZuRunReport::Outcome::Current);
        // Left by a run that ended after storing config.xml: nothing needs them any more.
        if (HasRecords()) {
            ZU_LOG(zulog::KindInfo, "the records of a finished update are removed");
            RemoveRecords();
        }
        if (local.IsShowAdvantage())
            emit updateOver(false);
        return;
    }

    ZU_LOG(zulog::KindInfo, "检测是否暂停更新");
    // Tested after the version, so an installation that is already current reports Current even
    // while publishing is paused.
    if (published->IsPauseUpdate()) {
        ZU_LOG(zulog::KindInfo, "发布端暂停了更新，等待新版本，取消此次更新");
        ZuRunReport::End(ZuRunReport::Outcome::Paused);
        if (local.IsShowAdvantage())
            emit updateOver(false);
        return;
    }

    ZU_LOG(zulog::KindInfo, "检测更新方式");
    const ZuIUpdate *mode = published->GetUpdateKind();
    const UpdateUserDefine user(published->GetProjectName());
    const bool startupAfterUpdate = mode->IsStartupAfterUpdate(user);
    // In this mode the program is started before the question is asked, so it runs whatever the
    // user answers. One second passes between the start and the question.
    if (!startupAfterUpdate) {
        executer.ExecuteOnce();
        QThread::msleep(1000);
    }

    ZU_LOG(zulog::KindInfo, "确定是否要更新");
    if (!mode->ConfirmUpdate(user)) {
        ZU_LOG(zulog::KindInfo, "用户选择不更新！");
        ZuRunReport::End(ZuRunReport::Outcome::Declined);
        return;
    }
    // The progress window is shown only when the program starts after the update; otherwise the
    // update goes on behind the running program.
    if (startupAfterUpdate)
        emit showProgress();

    const ConfigInitHelper_Download downloadHelper;
    // Files recorded by an interrupted run need not be fetched again. Entries that the publication
    // no longer lists are struck first, so that they do not count as downloaded. A null record is
    // caught at the download below.
    const std::unique_ptr<ZuIConfig> downloadRecord = MakeRecord(downloadHelper);
    if (downloadRecord)
        StrikeUnlistedDownloads(*published, *downloadRecord);
    emit curTaskShow(QStringLiteral("准备下载文件"));
    emit progressBarStep(1);
    ZU_LOG(zulog::KindInfo, "获取下载文件，开始下载任务");
    if (!downloadRecord || !_DownloadFiles(*published, local, *downloadRecord)) {
        ZU_LOG(zulog::KindTrace, "更新文件下载失败！");
        return;
    }

    emit curTaskShow(QStringLiteral("下载完成"));
    emit progressBarStep(1);
    ZU_LOG(zulog::KindInfo, "下载完成，开始执行命令及替换文件");
    const std::unique_ptr<ZuIConfig> replaceRecord = MakeRecord(ConfigInitHelper_Replace());
    // A file copied for an abandoned publication does not count as installed.
    if (replaceRecord && !ZuLivePublication::StrikeUnlisted(*published, *replaceRecord, "replace_config.xml").isEmpty()
        && !StoreReplaceRecord(*replaceRecord)) {
        // The entries are struck only in memory when the store fails, so the run stops before any
        // file is copied.
        ZU_LOG(zulog::KindTrace, "更新文件替换失败！");
        return;
    }
    emit curTaskShow(QStringLiteral("准备更新文件"));
    emit progressBarStep(1);
    if (!replaceRecord || !_ReplaceFiles(*published, *replaceRecord, local)) {
        ZU_LOG(zulog::KindTrace, "更新文件替换失败！");
        return;
    }

    emit curTaskShow(QStringLiteral("更新文件完成"));
    emit progressBarStep(1);
    // Without the new config.xml the records are what a rerun needs to finish: keep them.
    const QSharedPointer<ZuIConfig> installed = published->ToLocal();
    // This store completes the update, because config.xml carries the version compared at the
    // start. Stored before the copying, it would make a run after an interruption find equal
    // versions, report Current and delete the records with files still missing.
    if (!installed || !installed->Store(localHelper)) {
        ZU_LOG(zulog::KindTrace, "config.xml cannot be written; the update records are kept for the next run");
        return;
    }

    ZU_LOG(zulog::KindInfo, "更新完成！");
    ZuRunReport::End(ZuRunReport::Outcome::Updated);
    emit curTaskShow(QStringLiteral("完成更新"));
    emit progressBarStep(1);
    // If the process ends between the store and this call, the next run finds equal versions and
    // removes the leftovers there.
    RemoveRecords();
    emit updateOver(true);
}

bool UpdateThread::_DownloadFiles(ZuIConfig &published, ZuIConfig &local, ZuIConfig &downloadRecord)
{
    // A file is fetched only if both comparisons name it, the one with the files already
    // downloaded and the one with the installed configuration. If they give {b, c} and {a, c},
    // only c is fetched.
    const QList<ZuIFile *> files =
        Both(published.GetFinalDownloadFiles(downloadRecord), published.GetFinalDownloadFiles(local));
    // Success without touching the transfer: after an interrupted run everything may already be in
    // the download folder.
    if (files.isEmpty()) {
        ZU_LOG(zulog::KindInfo, "没有需要下载的文件");
        return true;
    }
    ZuIFileTransfer *transfer = TransferOf(published);
    if (!transfer) {
        ZU_LOG(zulog::KindTrace, "传输方式为空值！");
        return false;
    }

    QWaitCondition allFinished;
    FileUpdaterDownloadListener listener(&allFinished, &published);
    const FileTransferHelper helper(ConfigInitHelper_Download::DownloadFolder(), published.GetProjectName());
    transfer->Initialize(helper, nullptr, &listener);
    // Declared after the listener and the wait condition, so on each return the transfer is ended
    // while both still exist.
    const TransferEnd end(*transfer);
    // Asked after Initialize but before the first request; a refusal leaves through the guard
    // above, which ends the transfer.
    if (!ZuTransferTrust::MayFetch(*transfer))
        return false;

    emit addProgressbarMaxValue(files.size());
    // Must precede the first AddPushed, because the end of the wait is judged against this total.
    listener.SetTotal(files.size());
    for (const ZuIFile *file : files) {
        // Counted before the request, since a local copy can report its finish inside
        // DownloadFile; counted afterwards, finished would run ahead of pushed.
        listener.AddPushed();
        // The file is already counted as pushed but may never be reported finished, so waiting
        // here could last for ever. The method returns at once instead.
        if (!transfer->DownloadFile(file->GetName(), helper))
            return false;
        ZU_LOG(zulog::KindInfo, "开始下载%s", qUtf8Printable(file->GetName()));
    }
    ZU_LOG(zulog::KindInfo, "开始等待下载任务完成");
    listener.WaitAllFinished();
    ZU_LOG(zulog::KindInfo, "下载完成，结束下载线程");
    // Good files have been recorded by the listener as they arrived, so after a failure the next
    // run needs to fetch only the others.
    return listener.BadCount() == 0;
}

bool UpdateThread::_ReplaceFiles(ZuIConfig &published, ZuIConfig &replaceRecord, ZuIConfig &local)
{
    // Read again from the disk: the listener stored its entries through objects of its own, and
    // the record that the caller holds does not know them.
    const std::unique_ptr<ZuIConfig> downloadRecord = MakeRecord(ConfigInitHelper_Download());
    if (!downloadRecord)
        return false;
    // These pointers belong to downloadRecord, which has to live until the copying is done.
    const QList<ZuIFile *> toCopy = downloadRecord->GetFinalLeafDownloadFiles(replaceRecord);
    // Checked before any command runs, so a bad download stops the step with the installation
    // unchanged. After a false result the list must not be used, because the check may have
    // deleted objects it points to.
    if (!CheckFilesToCopy(published, *downloadRecord, toCopy))
        return false;
    const CommandUserExecute user;

    ZU_LOG(zulog::KindInfo, "开始执行更新前命令");
    emit curTaskShow(QStringLiteral("执行更新前命令"));
    emit progressBarStep(1);
    // Commands that an interrupted run has executed are in the replace record, and the comparison
    // with it keeps them from running twice.
    if (!RunRecordedCommands(Both(published.GetFinalBeforeCommands(replaceRecord),
                                  published.GetFinalBeforeCommands(local)),
                             user, replaceRecord, &ZuIConfig::InsertBeforeCommand))
        return false;

    // The automatic commands are needed only when files are about to be replaced. They are not
    // recorded, so a rerun that still has files to copy executes them again.
    if (!toCopy.isEmpty()) {
        ZU_LOG(zulog::KindInfo, "开始执行自动命令");
        emit curTaskShow(QStringLiteral("执行关闭命令"));
        emit progressBarStep(1);
        for (const QSharedPointer<ZuICommand> &command : published.GetAutoCommands(local)) {
            LogCommand(*command);
            if (!command->Execute(user))
                return false;
        }
    }

    ZU_LOG(zulog::KindInfo, "开始替换文件");
    const QString downloadFolder = ConfigInitHelper_Download::DownloadFolder();
    for (const ZuIFile *file : toCopy) {
        const QString source = downloadFolder + QLatin1Char('/') + file->GetName();
        const QString target = ConfigInitHelper_localConfig::InWorkingDirectory(file->GetName());
        // The result is not tested: without the folder, Replace fails to create its temporary file
        // and reports that.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString error;
        if (!ZuFileReplacer::Replace(source, target, &error)) {
            ZU_LOG(zulog::KindTrace, "文件%s拷贝到%s失败", qUtf8Printable(source), qUtf8Printable(target));
            ZU_LOG(zulog::KindError, "%s: %s", qUtf8Printable(target), qUtf8Printable(error));
            return false;
        }
        ZU_LOG(zulog::KindInfo, "成功更新文件%s", qUtf8Printable(target));
        emit curTaskShow(QStringLiteral("更新文件%1").arg(target));
        // The old entry goes first, so the record holds the file once. Storing after each copy
        // limits what an interruption repeats: stopped during the fourth of ten files, the record
        // already names three. A stop between the copy and the store only copies the same file
        // again.
        replaceRecord.DeleteFileByName(file->GetName());
        replaceRecord.InsertFile(file->Clone());
        if (!StoreReplaceRecord(replaceRecord))
            return false;
    }

    ZU_LOG(zulog::KindInfo, "开始执行更新后命令");
    emit curTaskShow(QStringLiteral("执行更新后命令"));
    emit progressBarStep(1);
    // Reached only when every file is in place, as each failure above returns first.
    return RunRecordedCommands(
        Both(published.GetFinalAfterCommands(replaceRecord), published.GetFinalAfterCommands(local)), user,
        replaceRecord, &ZuIConfig::InsertAfterCommand);
}

bool UpdateThread::RunRecordedCommands(const QList<ZuICommand *> &commands, const ZuICommandUserExecute &user,
                                       ZuIConfig &replaceRecord, InsertCommand insert)
{
    // The caller picks the list of the record to fill through the member pointer insert. A command
    // is recorded after it has succeeded, so a stop between the two steps runs it again rather
    // than skipping it.
    for (const ZuICommand *command : commands) {
        LogCommand(*command);
        if (!command->Execute(user))
            return false;
        (replaceRecord.*insert)(command->Clone());
        if (!StoreReplaceRecord(replaceRecord))
            return false;
    }
    return true;
}

bool UpdateThread::StoreReplaceRecord(const ZuIConfig &replaceRecord)
{
    if (replaceRecord.Store(ConfigInitHelper_Replace()))
        return true;
    ZU_LOG(zulog::KindTrace, "替换文件配置保存失败");
    return false;
}

void UpdateThread::StrikeUnlistedDownloads(const ZuIConfig &published, ZuIConfig &downloadRecord)
{
    // The names come back so that the files themselves can be deleted too; if nothing was struck,
    // the record on disk needs no rewriting.
    const QStringList struck = ZuLivePublication::StrikeUnlisted(published, downloadRecord, "download_config.xml");
    if (struck.isEmpty())
        return;
    const ZuFileOnDownloadHelper folder(ConfigInitHelper_Download::DownloadFolder());
    for (const QString &name : struck)
        folder.RemoveDownloaded(name);
    // Unwritten, the file keeps them; the check before the copy refuses them again.
    if (!downloadRecord.Store(ConfigInitHelper_Download()))
        ZU_LOG(zulog::KindError, "download_config.xml cannot be written");
}

bool UpdateThread::CheckFilesToCopy(const ZuIConfig &published, ZuIConfig &downloadRecord,
                                    const QList<ZuIFile *> &files)
{
    const QString installFolder = ConfigInitHelper_localConfig::InWorkingDirectory(QString());
    const ZuFileOnDownloadHelper folder(ConfigInitHelper_Download::DownloadFolder());
    QList<ZuIFile *> badTops;
    // The loop does not stop at the first bad file, so one run clears out all of them and the next
    // can fetch them together.
    for (const ZuIFile *file : files) {
        // The order counts: the name must be listed and valid for the install folder before
        // OnDownloaded looks at the file itself.
        if (ZuLivePublication::Lists(published, *file)
            && ZuInstallPath::CheckName(file->GetName(), installFolder, "file to install") && file->OnDownloaded(folder))
            continue;
        ZU_LOG(zulog::KindError, "the downloaded file %s cannot be installed and will be fetched again",
               qUtf8Printable(file->GetName()));
        folder.RemoveDownloaded(file->GetName());
        // A bad file may lie inside a downloaded package, and only the package can be fetched
        // again. If a.dll of pack.zip is bad, the entry of pack.zip is the one to drop. Comparing
        // addresses keeps a file of the same name in another package from matching, and two bad
        // files of one package add it once.
        for (ZuIFile *top : downloadRecord.GetDownloadFiles()) {
            if ((top == file || top->FindFileByName(file->GetName()) == file) && !badTops.contains(top))
                badTops.append(top);
        }
    }
    if (badTops.isEmpty())
        return true;
    // Deleted only after the loop, because the files it walks through may be these objects or
    // belong to them. RemoveFile takes the entry out of the record, and the delete here ends its
    // life.
    for (ZuIFile *top : qAsConst(badTops)) {
        folder.RemoveDownloaded(top->GetName());
        downloadRecord.RemoveFile(top);
        delete top;
    }
    if (!downloadRecord.Store(ConfigInitHelper_Download()))
        ZU_LOG(zulog::KindError, "download_config.xml cannot be written");
    return false;
}

void UpdateThread::RemoveRecords()
{
    // The records go before the folder, so an interruption leaves no record naming files that are
    // already deleted.
    QFile::remove(ConfigInitHelper_Download::RecordPath());
    QFile::remove(ConfigInitHelper_Replace::RecordPath());
    zubasefunction::RemoveDirWithContent(ConfigInitHelper_Download::DownloadFolder());
}

bool UpdateThread::HasRecords()
{
    // Any one of the three is enough, since an interrupted removal can leave just the folder
    // behind.
    return QFileInfo::exists(ConfigInitHelper_Download::RecordPath())
           || QFileInfo::exists(ConfigInitHelper_Replace::RecordPath())
           || QFileInfo::exists(ConfigInitHelper_Download::DownloadFolder());
}
