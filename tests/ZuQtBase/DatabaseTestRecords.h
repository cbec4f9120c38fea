#pragma once

#include "ZuFieldsObject.h"

#include <QString>
#include <QUuid>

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
        looper.Visit(QStringLiteral("id"), id) && looper.Visit(QStringLiteral("x"), x)
            && looper.Visit(QStringLiteral("label"), label) && looper.Visit(QStringLiteral("weight"), weight);
    }

    QString GetKey() const override { return QStringLiteral("id"); }
};

inline const char *kItemsTable = "create table items (id text primary key, x int, label text, weight real)";
