/*
 * Runs the certificate script through bash and keeps its result in a temporary folder that is the
 * process's current one. Construction stops at the first failing step, leaving the object invalid
 * with an error.
 */
#include "ZuTestCerts.h"

#include <QDir>
#include <QProcess>

namespace zutest {

bool MakeTestCerts(const QString &folder, QString *error)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(ZU_MAKE_CERTS_SCRIPT), folder});
    const bool ok = script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit
                    && script.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(script.readAll());
    return ok;
}

ZuTestCertsFolder::ZuTestCertsFolder()
    : m_previous(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!MakeTestCerts(CertsPath(), &m_error))
        return;
    m_valid = QDir::setCurrent(m_dir.path());
    if (!m_valid)
        m_error = QStringLiteral("cannot enter ") + m_dir.path();
}

ZuTestCertsFolder::~ZuTestCertsFolder()
{
    // Runs before m_dir is destroyed, so the process has left the folder when it is removed.
    QDir::setCurrent(m_previous);
}

} // namespace zutest
