/*
 * Turns the embedded SQL script into single statements and runs them on a new SQLite file, which
 * is removed again if a step fails.
 */
#include "CabinetSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace file_browser {

// A statement ends at a line whose last character is a semicolon, which is cut off: the lines
// "create table a (", "b text" and ");" become "create table a ( b text )". Only whole-line
// comments are dropped, and text after the last semicolon is lost.
QStringList CabinetSchema::Statements()
{
    QFile file(QStringLiteral(":/DbFileCabinet/dal/CabinetSchema.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList statements;
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1String("--")))
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        if (current.endsWith(QLatin1Char(';'))) {
            current.chop(1);
            statements.append(current);
            current.clear();
        }
    }
    return statements;
}

bool CabinetSchema::CreateDatabaseFile(const QString &path, QString *errorText)
{
    // This test also protects existing data: the removal at the end can then only hit a file made
    // here.
    if (QFileInfo::exists(path)) {
        if (errorText)
            *errorText = QStringLiteral("the file exists already");
        return false;
    }
    // A fresh name keeps this connection apart from others in the program.
    const QString name = QStringLiteral("CabinetSchema-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        // The block ends the life of the connection and query objects before removeDatabase, which
        // Qt requires.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        ok = database.open();
        if (!ok && errorText)
            *errorText = database.lastError().text();
        const QStringList statements = Statements();
        ok = ok && !statements.isEmpty();
        for (const QString &statement : statements) {
            if (!ok)
                break;
            QSqlQuery query(database);
            ok = query.exec(statement);
            if (!ok && errorText)
                *errorText = query.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(path); // no half-made template
    return ok;
}

} // namespace file_browser
