#pragma once

#include "ZuQuickTreeItem_AFile.h"

// A row of the file views with the buttons upload, go back and delete, each shown when its flag
// is set; a button's click and a double click on the row are signalled with the row.
class ZUQTUI_EXPORT ZuQuickTreeItem_File : public ZuQuickTreeItem_AFile
{
    Q_OBJECT

public:
    ZuQuickTreeItem_File() = default;

    // Store and emit nothing.
    Q_INVOKABLE bool isCanGoback() const { return m_canGoback; }
    void SetCanGoback(bool canGoback) { m_canGoback = canGoback; }
    Q_INVOKABLE bool isCanUpload() const { return m_canUpload; }
    void SetCanUpload(bool canUpload) { m_canUpload = canUpload; }

    Q_INVOKABLE void onUploadClicked() { emit UploadClicked(this); }
    Q_INVOKABLE void onGobackClicked() { emit GobackClicked(this); }
    Q_INVOKABLE void onDelClicked() { emit DelClicked(this); }
    Q_INVOKABLE void onItemDoubleClicked() { emit ItemDoubleClicked(this); }

signals:
    void UploadClicked(ZuQuickTreeItem_File *item);
    void GobackClicked(ZuQuickTreeItem_File *item);
    void DelClicked(ZuQuickTreeItem_File *item);
    void ItemDoubleClicked(ZuQuickTreeItem_File *item);

private:
    bool m_canGoback = false;
    bool m_canUpload = false;
};
