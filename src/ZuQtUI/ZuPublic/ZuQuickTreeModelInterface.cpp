/*
 * Turns clicks and tree changes into a selection, a fresh row list and a scroll position.
 * SetCurSelItemID marks the tree before RebuildTail, because selecting can expand ancestors and so
 * change the row count. During onModelUpdated the view reports its new content height, which
 * UpdateModelByItem compares with the previous one to correct the scroll position.
 */
#include "ZuQuickTreeModelInterface.h"

#include <QQmlEngine>

namespace {
double wholeNumber(double value)
{
    // The cast drops the fraction: 12.9 gives 12.
    return double(qint64(value));
}
} // namespace

ZuQuickTreeModelInterface::ZuQuickTreeModelInterface()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void ZuQuickTreeModelInterface::SetCurClickedItem(const QUuid &id, double contentY, int modifiers)
{
    m_contentY = contentY;
    SetCurSelItemID(id, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
}

void ZuQuickTreeModelInterface::SetCurSelItemID(const QUuid &id, bool shift, bool ctrl)
{
    if (m_singleSelected || (!shift && !ctrl)) {
        SetSelectItem(id);
        m_curSelItemID = id;
        m_selectItems.clear();
        if (!id.isNull())
            m_selectItems.append(id);
    } else if (shift) {
        // Without a visible current item the range shrinks to the clicked row.
        m_selectItems = GetIntervalItemID(m_curSelItemID, id);
        SetSelectItems(m_selectItems);
    } else {
        if (m_selectItems.contains(id))
            m_selectItems.removeAll(id);
        else
            m_selectItems.append(id);
        SetSelectItems(m_selectItems);
        // A row just toggled off still becomes the anchor of the next Shift range.
        m_curSelItemID = id;
    }
    RebuildTail();
}

void ZuQuickTreeModelInterface::SetSelAll()
{
    m_selectItems = GetAllItemID();
    // With no visible rows the current item stays as it was.
    if (!m_selectItems.isEmpty())
        m_curSelItemID = m_selectItems.first();
    SetSelectItems(m_selectItems);
    RebuildTail();
}

void ZuQuickTreeModelInterface::clearSelect()
{
    // A null id matches no item, so every mark is dropped.
    SetCurSelItemID(QUuid(), false, false);
}

// The view follows the model without scrolling: it holds its position while the rows are made
// anew, then learns the selection and the position to show.
void ZuQuickTreeModelInterface::RebuildTail()
{
    SetContentChangeEnable(false);
    RebuildRows();
    SetContentChangeEnable(true);
    emit onSelectedChanged();
    emit onContentYUpdated();
}

void ZuQuickTreeModelInterface::RebuildRows()
{
    // Starts over because setContentWidth only accepts growth.
    m_contentWidth = 0;
    _ResetStringList(m_modelItems, getTreeListItemCount());
    emit onModelUpdated();
}

void ZuQuickTreeModelInterface::UpdateModel(bool contentChangeEnable)
{
    if (!contentChangeEnable)
        SetContentChangeEnable(false);
    RebuildRows();
    if (!contentChangeEnable)
        SetContentChangeEnable(true);
}

void ZuQuickTreeModelInterface::UpdateModelByItem(double itemY, double contentY, double height)
{
    m_contentY = contentY;
    // Saved first, since setContentHeight overwrites m_contentHeight during the rebuild.
    m_prevContentHeight = m_contentHeight;
    RebuildRows(); // the view reports its new content height meanwhile
    if (m_contentHeight > m_prevContentHeight) {
        // With height 400, scroll 100, itemY 450 and 120 added, 400 < 120 + 350, so the scroll
        // becomes 450 + 120 - 400 = 170.
        const double added = wholeNumber(m_contentHeight - m_prevContentHeight);
        if (height < added + (itemY - m_contentY))
            m_contentY = itemY + added - height; // the last new row ends at the bottom edge
    } else if (height + m_contentY > m_contentHeight) {
        // Closes the gap below the last row: height 400, scroll 300 and content 600 give 200;
        // content shorter than the view gives 0.
        m_contentY = qMax(0.0, m_contentHeight - height);
    }
    emit onContentYUpdated();
}

double ZuQuickTreeModelInterface::GetContentY() const
{
    return wholeNumber(m_contentY);
}

double ZuQuickTreeModelInterface::GetContentWidth() const
{
    return wholeNumber(m_contentWidth);
}

void ZuQuickTreeModelInterface::setContentY(int contentY)
{
    m_contentY = contentY;
    emit onContentYUpdated();
}

void ZuQuickTreeModelInterface::setContentHeight(double height)
{
    m_contentHeight = height;
}

void ZuQuickTreeModelInterface::setContentWidth(double width)
{
    if (width <= m_contentWidth)
        return;
    m_contentWidth = width;
    emit onContentWidthUpdated();
}

void ZuQuickTreeModelInterface::SetContentChangeEnable(bool enable)
{
    m_contentChangeEnable = enable;
    emit onContentChangeEnableChanged();
}

void ZuQuickTreeModelInterface::_ResetStringList(QStringList &list, int n)
{
    list.clear();
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(QUuid::createUuid().toString());
}
