#pragma once

#include "zubrowserbase_global.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class FSerialize;

// A set of named byte-string variables, one value per name, kept in name order (QString's
// operator<). Its body on the wire:
//   int32 count, then for each variable in name order: int32 name length, the name in GB18030,
//   int32 value length, the value bytes.
class ZUBROWSERBASE_EXPORT FSuperProp
{
public:
    FSuperProp();
    FSuperProp(const FSuperProp &other);
    FSuperProp &operator=(const FSuperProp &other);
    ~FSuperProp();

    // Sets the variable, replacing the value of an existing name.
    void AddVar(const QString &name, const QByteArray &value);
    // The same with the decimal text of value.
    void AddVar(const QString &name, int value);
    // The value; an empty array (and a debug message) for a missing name.
    QByteArray GetVar(const QString &name) const;
    bool IsHasVar(const QString &name) const;
    const QMap<QString, QByteArray> &GetVars() const;

    QByteArray ToByteArray() const;
    // Replaces all variables with those of body. A body that does not hold a whole, well-formed
    // variable set changes nothing and gives false.
    bool FromByteArray(const QByteArray &body);

    // Adds the variables of a text file of "name=value" lines. Spaces, tabs and carriage returns
    // are removed from name and value, double quotes from the value; a line with several '='
    // takes the first piece as the name and the last as the value. Later lines win.
    void LoadFromFIni(const QString &path);

    // Appends the body to writer.
    void WriteTo(FSerialize &writer) const;
    // Reads a body at the reader's position. Checks every count and length against what is
    // left, so bytes from the wire cannot make it loop or allocate beyond them; on any fault
    // gives false and keeps the variables as they were. A name seen twice keeps its first value.
    bool ReadFrom(FSerialize &reader);

private:
    QMap<QString, QByteArray> m_vars;
};
