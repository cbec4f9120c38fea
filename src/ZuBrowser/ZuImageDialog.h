#pragma once

#include "zubrowser_global.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QScrollArea;

// Shows one picture file in a scroll area, maximised ("图片浏览"). A picture that cannot be
// loaded shows an empty label. The caller runs it modally.
class ZUBROWSER_EXPORT ZuImageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZuImageDialog(const QString &imagePath, QWidget *parent = nullptr);
    ~ZuImageDialog() override;

    QLabel *imageLabel() const { return m_label; }

private:
    QHBoxLayout *m_horizontalLayout;
    QScrollArea *m_scrollArea;
    QLabel *m_label;
};
