#include "ConfigInitHelper_webConfig.h"

#include "FileTransferHelper.h"
#include "ZuIFileTransfer.h"
#include "ZuLog.h"
#include "ZuTransferTrust.h"

#include <QFile>

ConfigInitHelper_webConfig::ConfigInitHelper_webConfig(const QString &projectName,
                                                       zudeployer::ZuIFileTransfer *transfer)
    : m_projectName(projectName)
    , m_transfer(transfer)
{
    if (m_transfer)
        m_transfer->Initialize(FileTransferHelper(InWorkingDirectory(QString()), m_projectName), nullptr, &m_listener);
}

ConfigInitHelper_webConfig::~ConfigInitHelper_webConfig()
{
    if (m_transfer)
        m_transfer->EndTransfer();
}

bool ConfigInitHelper_webConfig::OnBeforeLoad(const QString &name) const
{
    if (!m_transfer || !ZuTransferTrust::MayFetch(*m_transfer))
        return false;
    // A copy left from an earlier run must never be read as the new one.
    const QString path = GetFilePath(name);
    if (QFile::exists(path) && !QFile::remove(path)) {
        ZU_LOG(zulog::KindError, "the old copy %s cannot be removed", qUtf8Printable(path));
        return false;
    }
    m_listener.Reset();
    // Not under the listener's lock: a local copy reports before DownloadFile returns.
    if (!m_transfer->DownloadFile(name, FileTransferHelper(InWorkingDirectory(QString()), m_projectName)))
        return false;
    m_listener.WaitFinished();
    return true;
}

bool ConfigInitHelper_webConfig::OnAfterStore(const QString &) const
{
    return false;
}
