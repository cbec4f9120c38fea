#pragma once

#include "dbfilecabinet_global.h"
#include "FileUiState.h"

#include <QList>
#include <QString>

// Receives one folder's contents from the file manager: its sub-folders, then its files.
class DBFILECABINET_EXPORT IUiFileFiller
{
public:
    IUiFileFiller();
    virtual ~IUiFileFiller();

    virtual void AddFolderItem(const QString &title, qint64 treeId) = 0;
    // actions: the codes of the actions the file's row offers (0 submit, 1 return, 2 delete).
    virtual void AddFileItem(const QString &diskFileName, const QString &fileName, const QString &extension,
                             const QList<int> &actions, qint64 dataId, const FileUiState &state) = 0;
};
