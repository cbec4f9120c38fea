/*
 * Shows the current proxy values and, on OK, checks, stores and applies them in that order. A
 * failed check or a failed save leaves a message and returns early, so the application's proxy
 * changes only after the values are stored. Cancel leaves without storing or applying anything.
 */
#include "ZuBProxyDialog.h"
#include "SystemProxy.h"
#include "ZuBSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int MaxPort = 65535;

} // namespace

ZuBProxyDialog::ZuBProxyDialog(QWidget *parent)
    : QDialog(parent)
    , m_enable(new QCheckBox(QStringLiteral("使用代理服务器"), this))
    , m_server(new QLineEdit(this))
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("ZuBProxyDialog"));
    setWindowTitle(QStringLiteral("代理设置"));
    m_server->setPlaceholderText(QStringLiteral("主机:端口"));
    m_message->setStyleSheet(QStringLiteral("color: red"));
    m_message->setTextFormat(Qt::PlainText);

    const SystemProxy::Values current = SystemProxy::readValues();
    m_enable->setChecked(current.enabled);
    m_server->setText(current.server);

    auto *form = new QFormLayout;
    form->addRow(m_enable);
    form->addRow(QStringLiteral("代理服务器："), m_server);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // OK leads to the overridden accept, which closes the dialog only when it reaches
    // QDialog::accept at its end.
    connect(buttons, &QDialogButtonBox::accepted, this, &ZuBProxyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZuBProxyDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

ZuBProxyDialog::~ZuBProxyDialog() = default;

QString ZuBProxyDialog::message() const
{
    return m_message->text();
}

void ZuBProxyDialog::accept()
{
    const bool enabled = m_enable->isChecked();
    const QString server = m_server->text().trimmed();
    // With the proxy off the server text is stored unchecked, so a user can switch it off without
    // first correcting or clearing the text.
    if (enabled) {
        const SystemProxy::HostPort where = SystemProxy::parse(server);
        // Ports 1 and 65535 still pass; 0 and 65536 are refused.
        if (where.host.isEmpty() || where.port < 1 || where.port > MaxPort) {
            m_message->setText(QStringLiteral("代理服务器应写作“主机:端口”"));
            return;
        }
    }
    ZuBSettings settings;
    if (!settings.setProxy(enabled, server)) {
        m_message->setText(QStringLiteral("代理设置保存失败"));
        return;
    }
    SystemProxy::instance().applyToApplication();
    // Listeners are told while the dialog is still open, after the new values are in force.
    emit proxyApplied();
    QDialog::accept();
}
