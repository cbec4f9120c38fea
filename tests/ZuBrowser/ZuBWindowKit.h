#pragma once

#include "ZuBSettings.h"
#include "ZuBTestFolder.h"
#include "ZuBrowser.h"

#include "ZuTestSupport.h"

#include <QDialog>
#include <QMap>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

// A main window under test in a ZuBTestFolder. Its settings file lies in the working folder: the
// configuration server on a port nobody listens on, the updater skipped, and whatever the test
// sets on top ("Group/Key" to value). Modal dialogs are not run: each one is recorded (the class
// of its screen, or "QMessageBox:" and its title) and given to the test's answer, which returns
// the dialog's result (rejected when the test gives none).
class ZuBWindowKit
{
public:
    using Answer = std::function<int(QDialog &dialog, QObject *content)>;

    ZuBWindowKit(const ZuBTestFolder &folder, const QMap<QString, QString> &values = {})
        : m_settingsFile(folder.workFile(QStringLiteral("ZuBrowser.ini")))
    {
        QSettings ini(m_settingsFile, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.setValue(QStringLiteral("Service/Host"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("Service/ConfigPort"), zutest::FreePort());
        ini.setValue(QStringLiteral("Browser/SkipUpdater"), true);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            ini.setValue(value.key(), value.value());
        ini.sync();
        m_settings = std::make_unique<ZuBSettings>(m_settingsFile,
                                                   folder.configFolder() + QStringLiteral("/ZuBrowser/user.ini"));
    }

    const ZuBSettings &settings() const { return *m_settings; }

    std::unique_ptr<ZuBrowser> makeWindow()
    {
        auto window = std::make_unique<ZuBrowser>(*m_settings);
        window->setDialogRunner([this](QDialog &dialog, QObject *content) {
            if (auto *box = qobject_cast<QMessageBox *>(&dialog))
                shown << QStringLiteral("QMessageBox:") + box->windowTitle();
            else
                shown << QString::fromLatin1(content ? content->metaObject()->className() : "?");
            return answer ? answer(dialog, content) : int(QDialog::Rejected);
        });
        return window;
    }

    QStringList shown;
    Answer answer;

private:
    QString m_settingsFile;
    std::unique_ptr<ZuBSettings> m_settings;
};
