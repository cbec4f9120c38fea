#pragma once

#include "zubrowser_global.h"

#include <QPushButton>

// A push button whose slot btnClicked() emits the signal btnClicked with the button's current
// text. Offered; the browser makes none.
class ZUBROWSER_EXPORT ZuPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ZuPushButton(QWidget *parent = nullptr);
    ~ZuPushButton() override;

signals:
    void btnClicked(QString text);

public slots:
    void btnClicked();
};
