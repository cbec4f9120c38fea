/*
 * Wraps a given widget in a dialog whose size is pinned by equal minimum and maximum, first from
 * the constructor and later from the target rectangle.
 */
#include "ZuBQMLDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>

ZuBQMLDialog::ZuBQMLDialog(QWidget *content, int width, int height, QWidget *parent)
    : QDialog(parent)
    , m_content(content)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZuBQMLDialog"));
    resize(825, 544);
    setWindowTitle(QCoreApplication::translate("ZuBQMLDialog", "友情提示"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content) {
        content->setParent(this);
        layout->addWidget(content);
    }
    fixSize(QSize(width, height));
}

ZuBQMLDialog::~ZuBQMLDialog() = default;

void ZuBQMLDialog::setOptionset(bool framed, bool second)
{
    m_framed = framed;
    m_second = second;
    // Changing window flags hides a window that is already visible, so this belongs before the
    // dialog is shown.
    if (!framed)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void ZuBQMLDialog::placeAt(const QRect &from, const QRect &to)
{
    m_from = from;
    m_to = to;
    // The old limits must give way first, as they would hold the dialog at its former size.
    fixSize(to.size());
    move(to.topLeft());
}

void ZuBQMLDialog::fixSize(const QSize &size)
{
    setMinimumSize(size);
    setMaximumSize(size);
    resize(size);
}
