/*
 * Makes a temporary folder the process's current folder and restores the old one on destruction;
 * being process-wide, such objects must be nested.
 */
#include "CertsWorkDir.h"
#include "ZuTestCerts.h"

#include <QDir>

CertsWorkDir::CertsWorkDir(bool withCerts)
    : m_previous(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (withCerts && !zutest::MakeTestCerts(m_dir.filePath(QStringLiteral("certs")), &m_error))
        return;
    m_valid = QDir::setCurrent(m_dir.path());
}

CertsWorkDir::~CertsWorkDir()
{
    // Runs before m_dir is destroyed, so the process has left the folder when QTemporaryDir
    // removes it.
    QDir::setCurrent(m_previous);
}
