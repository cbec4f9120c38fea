/*
 * Builds text fragments for SQL statements: comma-separated placeholders and numbers, and column
 * names found by comparing addresses.
 */
#include "SqlPieces.h"

#include "ZuFieldsObject.h"

#include <QStringList>

namespace file_browser {

// A count of 3 gives "?,?,?"; a negative count gives an empty text, as 0 does.
QString SqlPieces::PlaceholderList(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

QString SqlPieces::NumberList(const QList<FlowKind> &kinds)
{
    QStringList numbers;
    for (const FlowKind kind : kinds)
        numbers.append(QString::number(int(kind)));
    return numbers.join(QLatin1Char(','));
}

QString SqlPieces::FieldNameOf(const ZuFieldsObject &record, const void *member)
{
    QString name;
    FieldsLooperF looper([&name, member](ZuFieldPtr &field) {
        // Compares addresses, not values, so member must point into this very record, not into a
        // copy.
        if (field->GetValuePtr() != member)
            return true;
        name = field->GetName();
        return false;
    });
    record.LoopFields(looper);
    return name;
}

} // namespace file_browser
