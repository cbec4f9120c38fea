/*
 * Drives the bar and the text line of the form; the bar's own value is the only progress count
 * kept.
 */
#include "ZuProgressShow.h"

#include "ui_ZuProgressShow.h"

ZuProgressShow::ZuProgressShow()
    : m_ui(new Ui::ZuProgressShow)
{
    m_ui->setupUi(this);
}

ZuProgressShow::~ZuProgressShow() = default;

void ZuProgressShow::setProgressRange(int min, int max)
{
    m_ui->progressBar->setRange(min, max);
}

void ZuProgressShow::onProgressBarStep(int step)
{
    // QProgressBar ignores a value outside its range, so a step past the maximum leaves the bar
    // where it is.
    m_ui->progressBar->setValue(m_ui->progressBar->value() + step);
}

void ZuProgressShow::onCurTaskShow(QString curTask)
{
    m_ui->label_detail->setText(curTask);
}
