#pragma once

#include "ZuBOVarSheet.h"
#include "ZuSC_AttributeItem.h"

#include <QList>
#include <QString>

// Fills the rows of a sheet that still show a placeholder with the values the user has saved
// since: the rows stand in the order of the items they were made for. A row the user has typed
// into keeps its text; a value that cannot be read (its key is not at hand) keeps its placeholder.
class ZuBSavedValueRows
{
public:
    // text(item, value): what the row shows for the item's saved value.
    template <typename Item, typename Text>
    static void show(const QList<ZuSC_AttributeItem *> &rows, const QList<Item *> &items,
                     const ZuBOVarSheet &variables, Text text)
    {
        for (int i = 0; i < items.size() && i < rows.size(); ++i) {
            ZuSC_AttributeItem *row = rows.at(i);
            const QString name = items.at(i)->bindVarName();
            if (row->qml_GetPlaceholderText().isEmpty() || !variables.contains(name) || variables.isUnread(name))
                continue;
            if (row->getItemText().isEmpty())
                row->setItemText(text(*items.at(i), variables.value(name)));
            row->setPlaceholderText(QString());
        }
    }
};
