/*
 * Writes the test farm into an SQLite file and gives tests a way to change and read it behind the
 * back end's back. Create, Exec, Value and Rows all go through withConnection, which opens a
 * connection under a fresh name, hands it to a callback and removes it again. Create must come
 * first, because it sets the path the others open and fills the key lists that tests use to name
 * rows.
 */
#include "FarmTestData.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtDebug>

#include <atomic>
#include <utility>

namespace {

// Create runs these in array order. Its inserts name no columns, so the column order here must
// match the order of the values bound there.
const char *const Schema[] = {
    "create table UserInfo (KeyGuid guid primary key, IdCard text, Tel text, PassWord text, Address text, Name text)",
    "create table CentralControl (KeyGuid guid primary key, CentralControlID text, CentralControlName text, "
    "UserID guid)",
    "create table Devices (KeyGuid guid primary key, DeviceId text, DeviceName text, DeviceKind int, "
    "CentralControlId guid)",
    "create table DeviceData (KeyGuid guid primary key, Datetime DateTime, DeviceId guid, Data float, DataType int)",
    "create table OperateLog (KeyGuid guid primary key, DeviceId guid, DateTime DateTime, Operate text)",
};

// Each statement on a connection of its own, removed right after.
template <typename Fn>
auto withConnection(const QString &path, Fn fn) -> decltype(fn(std::declval<QSqlDatabase &>()))
{
    // Qt's connection names are process-wide, and adding a name already in use replaces the older
    // connection. The atomic counter gives each call its own name, also when threads call at once.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("farm-test-%1").arg(++serial);
    // Value-initialised, so when the file does not open the caller gets false, an invalid QVariant
    // or an empty list, depending on what fn returns. For the same reason fn cannot return void.
    decltype(fn(std::declval<QSqlDatabase &>())) result{};
    {
        // The handle lives in an inner block because removeDatabase must run when no QSqlDatabase
        // object refers to the connection any more; otherwise Qt warns that it is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        // Waits up to 10 s for a lock held by another connection to the file instead of failing at
        // once.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (database.open())
            result = fn(database);
        else
            qWarning() << database.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The form with braces and dashes. Keys are stored as this text, so a query has to bind the same
// form to find them.
QString Text(const QUuid &key)
{
    return key.toString();
}

// Whole seconds only: Time(7) is "2024-03-04 10:00:07".
QString Time(int second)
{
    return FarmTestData::Base.addSecs(second).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// Set during start-up, so the initialiser of a global in another source file must not rely on it.
const QDateTime FarmTestData::Base(QDate(2024, 3, 4), QTime(10, 0, 0));

// Starts from a default object, so a second call on the same instance does not append to the key
// lists of the earlier file. The path must not name a file that already has these tables, since
// create table would then fail and the result be false.
bool FarmTestData::Create(const QString &path, QString *error)
{
    *this = FarmTestData();
    m_path = path;
    ownerA = {QUuid::createUuid(), QStringLiteral("farmer'a"), QStringLiteral("Pw'A-秘密")};
    ownerB = {QUuid::createUuid(), QStringLiteral("farmer\"b"), QStringLiteral("pw-B")};
    centralC = {QUuid::createUuid(), QStringLiteral("central'c"), QStringLiteral("pw-C")};
    mobileD = {QUuid::createUuid(), QStringLiteral("mobile'd"), QStringLiteral("pw-D")};
    emptyPassword = {QUuid::createUuid(), QStringLiteral("nopass"), QString()};

    // One connection and one transaction for the whole file.
    const bool made = withConnection(path, [this](QSqlDatabase &database) {
        QSqlQuery query(database);
        bool ok = database.transaction();
        // Once a statement fails, or the transaction did not begin, the later calls do nothing. So
        // ok stays false and only the first failing statement is logged.
        const auto run = [&query, &ok](const QString &sql, const QVariantList &values) {
            if (!ok)
                return;
            query.prepare(sql);
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = query.exec();
            if (!ok)
                qWarning() << sql << query.lastError().text();
        };
        for (const char *statement : Schema)
            run(QString::fromLatin1(statement), {});

        for (const User &user : {ownerA, ownerB, centralC, mobileD, emptyPassword})
            run(QStringLiteral("insert into UserInfo values (?,?,?,?,?,?)"),
                {Text(user.key), user.login, QStringLiteral("tel-") + user.login, user.password,
                 QStringLiteral("addr'ess"), QStringLiteral("name ") + user.login});

        // The key is appended before the insert, so list.last() is the new row's key and the list
        // keeps insertion order.
        const auto addControl = [&run](QList<QUuid> &list, const QUuid &owner, const QString &name) {
            list.append(QUuid::createUuid());
            run(QStringLiteral("insert into CentralControl values (?,?,?,?)"),
                {Text(list.last()), QStringLiteral("C-'") + name, name, Text(owner)});
        };
        addControl(controlsA, ownerA.key, QStringLiteral("温室 'A1'"));
        addControl(controlsA, ownerA.key, QStringLiteral("A2"));
        addControl(controlsB, ownerB.key, QStringLiteral("B1"));

        // The number in the texts is the list size after the append, so index i carries number i +
        // 1: devicesA[7], the first device of A2, is "D-'8".
        const auto addDevice = [&run](QList<QUuid> &list, const QUuid &control, int kind) {
            list.append(QUuid::createUuid());
            run(QStringLiteral("insert into Devices values (?,?,?,?,?)"),
                {Text(list.last()), QStringLiteral("D-'%1").arg(list.size()),
                 QStringLiteral("设备 '%1'").arg(list.size()), kind, Text(control)});
        };
        // Here the index in devicesA equals the kind, 0 to 6; the next loop fills indexes 7 to 11.
        for (int kind : {0, 1, 2, 3, 4, 5, 6})
            addDevice(devicesA, controlsA[0], kind);
        for (int kind : {3, 4, 8, 7, 2})
            addDevice(devicesA, controlsA[1], kind);
        for (int kind : {3, 0, 5})
            addDevice(devicesB, controlsB[0], kind);

        const auto addSample = [&run](const QUuid &device, int second, double value) {
            run(QStringLiteral("insert into DeviceData values (?,?,?,?,?)"),
                {Text(QUuid::createUuid()), Time(second), Text(device), value, second % 2});
        };
        // Eleven samples with values 20.5 to 30.5, their DataType alternating between 0 and 1.
        for (int second = 0; second <= 10; ++second)
            addSample(devicesA[0], second, 20.5 + second);
        for (int second : {1, 2, 3})
            addSample(devicesB[0], second, -1.25);

        const auto addLog = [&run](const QUuid &device, int second) {
            run(QStringLiteral("insert into OperateLog values (?,?,?,?)"),
                {Text(QUuid::createUuid()), Text(device), Time(second), QStringLiteral("op '%1'").arg(second)});
        };
        for (int second : {1, 3, 5, 7})
            addLog(devicesA[0], second);
        for (int second : {2, 4, 6})
            addLog(devicesA[7], second);
        for (int second : {2, 4})
            addLog(devicesB[0], second);

        // Commits only if each statement succeeded. Otherwise the connection closes with the
        // transaction open, SQLite rolls it back, and the file is left without the tables.
        return ok && database.commit();
    });
    if (!made && error)
        *error = QStringLiteral("cannot make the farm database ") + path;
    return made;
}

bool FarmTestData::Exec(const QString &sql, const QVariantList &values) const
{
    return withConnection(m_path, [&](QSqlDatabase &database) {
        QSqlQuery query(database);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
        qWarning() << sql << query.lastError().text();
        return false;
    });
}

// A failing select looks the same as one without rows: both give an invalid QVariant, which
// toInt() turns into 0.
QVariant FarmTestData::Value(const QString &sql, const QVariantList &values) const
{
    return withConnection(m_path, [&](QSqlDatabase &database) {
        QSqlQuery query(database);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec() && query.next())
            return query.value(0);
        return QVariant();
    });
}

QStringList FarmTestData::Rows(const QString &sql) const
{
    return withConnection(m_path, [&](QSqlDatabase &database) {
        QStringList rows;
        QSqlQuery query(database);
        if (!query.exec(sql))
            qWarning() << sql << query.lastError().text();
        // After a failed exec, next() returns false, so the warning is followed by an empty list.
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            rows << columns.join(QLatin1Char('|'));
        }
        return rows;
    });
}
