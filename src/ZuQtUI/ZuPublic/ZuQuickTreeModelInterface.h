#pragma once

#include "zuqtui_global.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>

// What a QML list or grid view of a tree binds to. It publishes one fresh string per visible
// row as the view's model (so every rebuild makes every delegate anew; a delegate fetches its row
// by index), keeps the scroll geometry the view and the model agree on, and owns the selection:
// plain click, Shift-click range from the current item, Ctrl-click toggle, select all, clear,
// and a single-selection mode (on at construction) in which every click is a plain click.
//
// The tree itself is ZuQuickTreeModel's; this class reaches it through five virtual operations.
// GUI thread only.
class ZUQTUI_EXPORT ZuQuickTreeModelInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList modelItems READ GetModelItems NOTIFY onModelUpdated)
    Q_PROPERTY(double contentY READ GetContentY NOTIFY onContentYUpdated)
    Q_PROPERTY(double contentWidth READ GetContentWidth NOTIFY onContentWidthUpdated)
    Q_PROPERTY(bool isContentChangeEnable READ IsContentChangeEnable NOTIFY onContentChangeEnableChanged)

public:
    ZuQuickTreeModelInterface();

    // Marks exactly this id selected in the tree (its ancestors get expanded).
    virtual void SetSelectItem(const QUuid &id) = 0;
    // Marks exactly these ids selected.
    virtual void SetSelectItems(const QList<QUuid> &ids) = 0;
    // The visible rows from bound a to bound b, both included, in row order whichever comes
    // first. When a and b are the same row, or one of them is not a visible row, only the
    // other (visible) one; empty when neither is.
    virtual QList<QUuid> GetIntervalItemID(const QUuid &a, const QUuid &b) = 0;
    // The ids of all visible rows in row order.
    virtual QList<QUuid> GetAllItemID() = 0;
    // The number of visible rows.
    Q_INVOKABLE virtual int getTreeListItemCount() const = 0;

    // A click from QML: Shift and Ctrl are taken from Qt's key modifiers.
    void SetCurClickedItem(const QUuid &id, double contentY, int modifiers);
    // Applies a click to the selection, then rebuilds the rows:
    // - plain (neither key, or single-selection mode): the selection is id alone (none for a
    //   null id) and id becomes the current item;
    // - Shift (wins over Ctrl): the selection is the rows from the current item to id; the
    //   current item stays, so further Shift-clicks extend from the same anchor;
    // - Ctrl: id leaves the selection when it is in it, else joins it at the end; id becomes the
    //   current item.
    void SetCurSelItemID(const QUuid &id, bool shift, bool ctrl);
    // Selects every visible row; the first becomes the current item.
    void SetSelAll();
    Q_INVOKABLE void clearSelect();

    void SetSingleSelected(bool single) { m_singleSelected = single; }
    bool IsSingleSelected() const { return m_singleSelected; }
    const QList<QUuid> &GetSelectItems() const { return m_selectItems; }
    const QUuid &getCurSelItemID() const { return m_curSelItemID; }

    // Rebuilds the rows after the tree changed. With false the view is told to keep its scroll
    // position meanwhile (isContentChangeEnable is false during the rebuild).
    void UpdateModel(bool contentChangeEnable);
    // Rebuilds after a row was expanded or collapsed, keeping the changed rows in view: itemY is
    // the bottom edge of that row in content coordinates, contentY the view's scroll position,
    // height the view's height.
    void UpdateModelByItem(double itemY, double contentY, double height);

    QStringList GetModelItems() const { return m_modelItems; }
    // Whole numbers (truncated towards zero).
    double GetContentY() const;
    double GetContentWidth() const;
    bool IsContentChangeEnable() const { return m_contentChangeEnable; }
    double GetContentHeight() const { return m_contentHeight; }

    Q_INVOKABLE void setContentY(int contentY);
    // The view reports its content height while it handles onModelUpdated; no signal.
    Q_INVOKABLE void setContentHeight(double height);
    // Rows report their widths; only a value wider than any since the last rebuild is kept.
    Q_INVOKABLE void setContentWidth(double width);
    void SetContentChangeEnable(bool enable);

signals:
    void onContentChangeEnableChanged();
    void onContentYUpdated();
    void onContentWidthUpdated();
    void onContentHeightUpdated();
    void onModelUpdated();
    void onSelectedChanged();

protected:
    // Empties the list and fills it with n fresh ids in text form.
    static void _ResetStringList(QStringList &list, int n);

private:
    void RebuildRows();
    void RebuildTail();

    QStringList m_modelItems;
    QUuid m_curSelItemID;
    QList<QUuid> m_selectItems;
    bool m_singleSelected = true;
    bool m_contentChangeEnable = true;
    double m_prevContentHeight = 0;
    double m_contentHeight = 0;
    double m_contentWidth = 0;
    double m_contentY = 0;
};
