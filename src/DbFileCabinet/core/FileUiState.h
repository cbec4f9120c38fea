#pragma once

// What a file's row shows besides its names: a pending warning and the transfer of the manager's
// transfer kind with its progress.
struct FileUiState
{
    // The file has a Warning task.
    bool isWarning = false;
    // The file has a task of the manager's transfer kind.
    bool hasTransfer = false;
    // That task's AllWorkload and CurWorkload, else 0.
    long total = 0;
    long done = 0;
};
