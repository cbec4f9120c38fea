#pragma once

#include "CabinetPrompts.h"

#include <QList>
#include <QPoint>
#include <QStringList>

// Answers the cabinet's dialogs for the user and records what it was asked: boxes as
// "title|text" (warnings, reports, questions), the text inputs and folder dialogs by title, the
// menus with their position, and the files handed to the desktop. Progress is cancelled before the
// file at cancelAt (never when negative).
class CabinetTestPrompts : public file_browser::CabinetPrompts
{
public:
    QString ChooseFile() override;
    void Warn(const QString &title, const QString &text) override;
    void Inform(const QString &title, const QString &text) override;
    void BeginProgress(int count) override;
    bool StepProgress(int index) override;
    void EndProgress() override {}
    bool AskYesNo(const QString &title, const QString &text) override;
    bool AskText(const QString &title, const QString &label, QString *text) override;
    QString ChooseFolder(const QString &caption, const QString &start) override;
    int ChooseAction(const QPoint &globalPos, const QStringList &actions) override;
    void OpenWithDesktop(const QString &path) override;

    // The answers.
    QString chosenFile;
    bool yes = true;
    bool textAccepted = true;
    QString text;
    QString chosenFolder;
    int action = -1;
    int cancelAt = -1;

    // What was asked.
    QStringList warnings;
    QStringList reports;
    QStringList questions;
    QStringList textInputs;
    QStringList folderDialogs;
    QList<QPoint> menuPositions;
    QStringList menuActions;
    QStringList opened;
    QList<int> progressCounts;
};
