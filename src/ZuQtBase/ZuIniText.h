#pragma once

#include "zuqtbase_global.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

// The values of an ini file as the text a user writes there. The file is UTF-8; Qt's quotes and
// escapes ("\x53d1", "\\", a value in double quotes) read as QSettings reads them, and so does an
// ASCII file. A value holding a comma is one text, as written: QSettings alone reads it as a list
// (dropping the spaces around each comma), of which toString() makes an empty text.
class ZUQTBASE_EXPORT ZuIniText
{
public:
    // temporaryFolder: where a copy of the file with escaped commas goes while it is read.
    explicit ZuIniText(const QString &path, const QString &temporaryFolder = QDir::tempPath());

    // Whether the file exists and could be opened (a missing file reads as one without keys; lines
    // that are no setting are passed over).
    bool Exists() const { return m_exists; }
    bool IsReadable() const { return m_readable; }
    bool Contains(const QString &key) const { return m_values.contains(key); }
    // The value of key ("Section/key"), or fallback when the file has no such key.
    QString Value(const QString &key, const QString &fallback = QString()) const;
    // Empty, or why a value holding a comma could not be read whole; such a value then holds its
    // parts joined by commas, without the spaces that stood around them.
    QString Problem() const { return m_problem; }
    // One note for each value that reads otherwise than it stands in the file because of a "\"
    // (an escape other than "\\", "\"" and "\x" with hex digits, or the line joined to the next
    // one), of a ";" outside double quotes right after a character of the value (the rest of the
    // line is a comment; a ";" after a space, a tab or the double quote that ends a quoted value
    // is a plain comment and draws no note) or of a lone CR in a file whose lines end with LF (the
    // reader ends the line there, also when the rest of the line sets the same key again): the
    // key, the value as read and as written, and how to write it.
    QStringList ChangedValues() const { return m_changed; }
    // At most this many notes, in key order; one more then counts the values left out.
    static constexpr int MostChangedNotes = 20;
    // Logs each note of ChangedValues, and the Problem, with the file's path (log kind 2).
    void LogTrouble() const;

    // The ini text with every comma that splits a value written as the escape "\x2c", which the
    // reader takes as a plain comma; a hex digit right after it is escaped too, since the reader
    // takes every hex digit that follows into the escape. A comma after an odd run of
    // backslashes is left alone (the reader's own escape). Keys, section names and comments that
    // hold commas change as well: only values matter to the reader of this copy.
    static QByteArray WithCommasEscaped(const QByteArray &text);

private:
    QString m_path;
    QHash<QString, QString> m_values;
    QString m_problem;
    QStringList m_changed;
    bool m_exists = false;
    bool m_readable = false;
};
