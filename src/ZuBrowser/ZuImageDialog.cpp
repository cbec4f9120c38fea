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
    m_scrollArea->setWidgetResizable(true);
    m_scrollAreaWidgetContents = new QWidget();
    m_scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_scrollAreaWidgetContents->setGeometry(QRect(0, 0, 379, 279));
    m_scrollArea->setWidget(m_scrollAreaWidgetContents);
    m_horizontalLayout->addWidget(m_scrollArea);
    setWindowTitle(QStringLiteral("图片浏览"));
    QMetaObject::connectSlotsByName(this);

    m_label = new QLabel(this);
    m_label->setPixmap(QPixmap::fromImage(QImage(imagePath)));
    // The label replaces the contents widget, which the scroll area deletes.
    m_scrollArea->setWidget(m_label);
    m_scrollAreaWidgetContents = nullptr;
    setWindowState(Qt::WindowMaximized);
}

ZuImageDialog::~ZuImageDialog() = default;
