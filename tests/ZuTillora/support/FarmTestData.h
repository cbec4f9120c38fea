#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>

// A farm database file (SQLite) with the farm's five tables and a fixed set of rows, written and
// read through a connection of the test's own, independent of the code under test. The same file
// is what "DRIVER={SQL SERVER};SERVER=x;DATABASE=<file>" opens through the SQLite ODBC driver.
//
// Owner A ("farmer'a") has two central controls: A1 with seven devices of kinds 0 to 6 and A2 with
// five of kinds 3, 4, 8, 7, 2 (twelve in all, five controllable). Owner B has one central control
// B1 with three devices of kinds 3, 0, 5. Device A[0] has samples at Base + 0 .. 10 s, device
// B[0] three; operation logs: A[0] at Base + 1, 3, 5, 7 s, A[7] (in A2) at 2, 4, 6 s, B[0] at 2,
// 4 s. Further users, without rows of their own: the central-control client "central'c", the
// mobile client "mobile'd", and "nopass" with an empty stored password.
class FarmTestData
{
public:
    struct User
    {
        QUuid key;
        QString login;
        QString password;
    };

    // Makes the file with its tables and rows; false with the reason in error.
    bool Create(const QString &path, QString *error);

    // Runs a statement with bound values on the file; false (and a warning) when it fails.
    bool Exec(const QString &sql, const QVariantList &values = QVariantList()) const;
    // The first column of the first row of a select (invalid when there is none).
    QVariant Value(const QString &sql, const QVariantList &values = QVariantList()) const;

    // Every row of a select, its columns joined by "|".
    QStringList Rows(const QString &sql) const;

    QString Path() const { return m_path; }

    static const QDateTime Base;

    User ownerA;
    User ownerB;
    User centralC;
    User mobileD;
    User emptyPassword;
    QList<QUuid> controlsA; // A1, A2
    QList<QUuid> controlsB; // B1
    QList<QUuid> devicesA;  // 7 in A1, then 5 in A2
    QList<QUuid> devicesB;  // 3 in B1

private:
    QString m_path;
};
