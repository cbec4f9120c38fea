/*
 * Defines records that present their members by name to visitors: plain fields through LoopFields,
 * sub-records through LoopObjects and lists through LoopObjectArrays. NestedRecord adds the last
 * two to the fields it inherits from AllTypesRecord.
 */
#pragma once

#include "ZuFieldsObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUuid>

// Records used by the base library's tests.

struct PointRecord : ZuFieldsObject
{
    int x = 0;
    QString label;

    PointRecord() = default;
    PointRecord(int px, const QString &l) : x(px), label(l) {}

    void LoopFields(FieldsLooper &looper) const override
    {
        // Fields are visited in this order until a Visit returns false.
        looper.Visit(QStringLiteral("x"), x) && looper.Visit(QStringLiteral("label"), label);
    }
};

struct AllTypesRecord : ZuFieldsObject
{
    long l = 0;
    int i = 0;
    QString s;
    QDateTime dt;
    QUuid id;
    double d = 0;
    float f = 0;
    short sh = 0;
    bool b = false;
    QByteArray bytes;

    void LoopFields(FieldsLooper &looper) const override
    {
        looper.Visit(QStringLiteral("l"), l) && looper.Visit(QStringLiteral("i"), i)
            && looper.Visit(QStringLiteral("s"), s) && looper.Visit(QStringLiteral("dt"), dt)
            && looper.Visit(QStringLiteral("id"), id) && looper.Visit(QStringLiteral("d"), d)
            && looper.Visit(QStringLiteral("f"), f) && looper.Visit(QStringLiteral("sh"), sh)
            && looper.Visit(QStringLiteral("b"), b) && looper.Visit(QStringLiteral("bytes"), bytes);
    }

    QString GetKey() const override { return QStringLiteral("id"); }
};

// A record with a sub-record by value, one by pointer (may be absent) and a list.
struct NestedRecord : AllTypesRecord
{
    PointRecord origin;
    // Owned by the record, as are the items of points; the destructor deletes both.
    PointRecord *extra = nullptr;
    QList<PointRecord *> points;

    NestedRecord() = default;
    // A member-wise copy would share extra and points, and both destructors would delete them.
    NestedRecord(const NestedRecord &) = delete;
    ~NestedRecord() override
    {
        delete extra;
        qDeleteAll(points);
    }

    void LoopObjects(ObjectLooper fn) const override
    {
        // The method is const but the proxy takes a pointer to a changeable record, hence the
        // cast.
        ZuFieldsObjectProxyT<PointRecord> originProxy(const_cast<PointRecord *>(&origin));
        // A false result from fn ends the walk before Extra is offered.
        if (!fn(QStringLiteral("Origin"), originProxy, ZuValueMemberCreator(const_cast<PointRecord *>(&origin))))
            return;
        // Offered even when extra is null, so the visitor also learns of an absent sub-record.
        ZuFieldsObjectProxyT<PointRecord *> extraProxy(extra);
        fn(QStringLiteral("Extra"), extraProxy, ZuPointerMemberCreator(extra));
    }

    void LoopObjectArrays(ArrayLooper fn) const override
    {
        auto proxy = ZuMakeArrayProxy(points);
        fn(QStringLiteral("Points"), proxy, ZuNewItemCreator<PointRecord>());
    }
};
