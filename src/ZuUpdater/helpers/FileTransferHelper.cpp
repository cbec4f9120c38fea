/*
 * Builds the local and server paths of a transfer from two fixed prefixes, and supplies the
 * default server address.
 */
#include "FileTransferHelper.h"

#include "ZuUpdaterSettings.h"

FileTransferHelper::FileTransferHelper(const QString &localFolder, const QString &projectName)
    : m_localFolder(localFolder)
    , m_projectName(projectName)
{
}

QString FileTransferHelper::GetLocalFilePath(const QString &name) const
{
    return name.isEmpty() ? m_localFolder : m_localFolder + QLatin1Char('/') + name;
}

QString FileTransferHelper::GetServerFilePath(const QString &name) const
{
    // Project "demo" and name "a.txt" give "demo/a.txt"; an empty name gives "demo/", with the
    // slash kept.
    return m_projectName.isEmpty() ? name : m_projectName + QLatin1Char('/') + name;
}

QString FileTransferHelper::GetProjectName() const
{
    return m_projectName;
}

zuft::FileServerAddress FileTransferHelper::GetDefaultServerAddress() const
{
    // The host is read at each call, so the ini file's host counts only after
    // ZuUpdaterSettings::Load.
    return zuft::FileServerAddress(ZuUpdaterSettings::DefaultHost(), 10000, 10000, 10001);
}
