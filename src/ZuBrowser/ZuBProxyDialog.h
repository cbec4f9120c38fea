#pragma once

#include "zubrowser_global.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The proxy settings ("代理设置"): on or off and the server as "host:port". OK writes both values
// to the user's settings file and applies them to the application at once (SystemProxy); the
// dialog stays open with a message when the server text is unusable while the proxy is on, or
// when the file cannot be written. The main window opens it in place of the system's Internet
// options; pages made afterwards use the new values.
class ZUBROWSER_EXPORT ZuBProxyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZuBProxyDialog(QWidget *parent = nullptr);
    ~ZuBProxyDialog() override;

    QCheckBox *enableBox() const { return m_enable; }
    QLineEdit *serverEdit() const { return m_server; }
    // The message of the last refused OK; empty before.
    QString message() const;

public slots:
    void accept() override;

signals:
    // After OK stored and applied the values.
    void proxyApplied();

private:
    QCheckBox *m_enable;
    QLineEdit *m_server;
    QLabel *m_message;
};
