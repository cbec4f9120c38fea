/*
 * Supplies the row type, value binder, record creator and table definition shared by the database
 * tests. The field names visited in LoopFields are also the column names in kItemsTable, so a
 * change to one needs the same change in the other.
 */
#pragma once

#include "ZuFieldsObject.h"
#include "ZuIDatabase.h"

#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariantList>

// A row of the table "items" used by the database tests.
struct ItemRecord : ZuFieldsObject
{
    QUuid id;
    int x = 0;
    QString label;
    double weight = 0;

    ItemRecord() = default;
    ItemRecord(int px, const QString &l, double w = 0)
        : id(QUuid::createUuid()), x(px), label(l), weight(w)
    {
    }

    void LoopFields(FieldsLooper &looper) const override
    {
        // The && chain stops at the first Visit that returns false.
        looper.Visit(QStringLiteral("id"), id) && looper.Visit(QStringLiteral("x"), x)
            && looper.Visit(QStringLiteral("label"), label) && looper.Visit(QStringLiteral("weight"), weight);
    }

    QString GetKey() const override { return QStringLiteral("id"); }
};

// Binds the values in their order.
inline zuqtbase::ZuIDatabase::Binder bindValues(const QVariantList &values)
{
    // The list is captured by copy, so the binder stays valid after the caller's list is gone.
    return [values](QSqlQuery &query) {
        for (const QVariant &value : values)
            query.addBindValue(value);
    };
}

inline zuqtbase::ZuIDatabase::Creator newItem()
{
    return [] { return new ItemRecord; };
}

inline const char *kItemsTable = "create table items (id text primary key, x int, label text, weight real)";
