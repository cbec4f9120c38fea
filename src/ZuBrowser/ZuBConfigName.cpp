#include "ZuBConfigName.h"

#include <QRegularExpression>
#include <QStringList>

bool isPlainConfigName(const QString &name)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]+\\.xml")));
    // Files of the working folder that are not the configuration server's to write: the
    // updater's configuration, transfer and records (the browser may run in the installation
    // folder), and the options editor's published file.
    static const QStringList reserved{QStringLiteral("config.xml"), QStringLiteral("web_config.xml"),
                                      QStringLiteral("download_config.xml"), QStringLiteral("replace_config.xml"),
                                      QStringLiteral("browser.xml.option")};
    return pattern.match(name).hasMatch() && !reserved.contains(name, Qt::CaseInsensitive);
}
