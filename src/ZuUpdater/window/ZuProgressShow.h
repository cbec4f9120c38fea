#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ZuProgressShow;
}

// The small progress dialog, the only window the user sees during an update (form
// "ZuProgressShow"). It has no parent and is shown modeless when the update thread asks.
class ZuProgressShow : public QDialog
{
    Q_OBJECT

public:
    ZuProgressShow();
    ~ZuProgressShow() override;

    void setProgressRange(int min, int max);

public slots:
    // Advances the bar by step from its current value.
    void onProgressBarStep(int step);
    // Shows curTask in "label_detail".
    void onCurTaskShow(QString curTask);

private:
    std::unique_ptr<Ui::ZuProgressShow> m_ui;
};
