#include "ZuTestCerts.h"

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

} // namespace zutest
