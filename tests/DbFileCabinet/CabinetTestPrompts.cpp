/*
 * Replies to each prompt at once from a field the test set beforehand and appends what was asked
 * to a list, so no dialog opens and nothing waits for a user. Answers stay in force until the test
 * changes them, and the lists keep growing in call order.
 */
#include "CabinetTestPrompts.h"

QString CabinetTestPrompts::ChooseFile()
{
    return chosenFile;
}

void CabinetTestPrompts::Warn(const QString &title, const QString &text)
{
    warnings.append(title + QLatin1Char('|') + text);
}

void CabinetTestPrompts::Inform(const QString &title, const QString &text)
{
    reports.append(title + QLatin1Char('|') + text);
}

void CabinetTestPrompts::BeginProgress(int count)
{
    progressCounts.append(count);
}

bool CabinetTestPrompts::StepProgress(int index)
{
    // With cancelAt 2, indexes 0 and 1 continue and index 2 returns false; 0 stops before the
    // first file.
    return cancelAt < 0 || index < cancelAt;
}

bool CabinetTestPrompts::AskYesNo(const QString &title, const QString &question)
{
    questions.append(title + QLatin1Char('|') + question);
    return yes;
}

bool CabinetTestPrompts::AskText(const QString &title, const QString &label, QString *answer)
{
    textInputs.append(title + QLatin1Char('|') + label);
    if (textAccepted)
        *answer = text;
    return textAccepted;
}

QString CabinetTestPrompts::ChooseFolder(const QString &caption, const QString &start)
{
    folderDialogs.append(caption + QLatin1Char('|') + start);
    return chosenFolder;
}

int CabinetTestPrompts::ChooseAction(const QPoint &globalPos, const QStringList &actions)
{
    menuPositions.append(globalPos);
    // Replaced by each menu, while the positions accumulate.
    menuActions = actions;
    return action;
}

void CabinetTestPrompts::OpenWithDesktop(const QString &path)
{
    opened.append(path);
}
