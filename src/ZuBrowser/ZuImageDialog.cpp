/*
 * Builds its widgets by hand in the constructor and decodes the picture there, so a large file
 * delays the constructor's return.
 */
#include "ZuImageDialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

ZuImageDialog::ZuImageDialog(const QString &imagePath, QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZuImageDialog"));
    resize(400, 300);
    m_horizontalLayout = new QHBoxLayout(this);
    m_horizontalLayout->setSpacing(6);
    m_horizontalLayout->setContentsMargins(11, 11, 11, 11);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The label grows to the viewport when the picture is smaller; a larger picture keeps its size
    // and scrolls.
    m_scrollArea->setWidgetResizable(true);
    m_horizontalLayout->addWidget(m_scrollArea);
    setWindowTitle(QStringLiteral("图片浏览"));

    m_label = new QLabel(this);
    m_label->setPixmap(QPixmap::fromImage(QImage(imagePath)));
    // The scroll area takes ownership of the label here.
    m_scrollArea->setWidget(m_label);
    setWindowState(Qt::WindowMaximized);
}

ZuImageDialog::~ZuImageDialog() = default;
