/*
 * Keeps named values in a sorted map and moves them to and from the wire through FSerialize.
 * ToByteArray and FromByteArray wrap WriteTo and ReadFrom, which work on a caller's serializer so
 * that the set can be one part of a larger body. Variables can also be added from a text file.
 */
#include "FSuperProp.h"
#include "FSerialize.h"
#include "FTools.h"

#include <QDebug>

namespace {

// A variable takes at least its two length fields.
constexpr int MinVariableSize = 8;

} // namespace

FSuperProp::FSuperProp() = default;
FSuperProp::FSuperProp(const FSuperProp &other) = default;
FSuperProp &FSuperProp::operator=(const FSuperProp &other) = default;
FSuperProp::~FSuperProp() = default;

void FSuperProp::AddVar(const QString &name, const QByteArray &value)
{
    m_vars.insert(name, value);
}

void FSuperProp::AddVar(const QString &name, int value)
{
    AddVar(name, QByteArray::number(value, 10));
}

QByteArray FSuperProp::GetVar(const QString &name) const
{
    const auto it = m_vars.constFind(name);
    if (it == m_vars.constEnd()) {
        qDebug().noquote() << "error::var: " + name + " can not found!!!!";
        return QByteArray();
    }
    return it.value();
}

bool FSuperProp::IsHasVar(const QString &name) const
{
    return m_vars.contains(name);
}

const QMap<QString, QByteArray> &FSuperProp::GetVars() const
{
    return m_vars;
}

QByteArray FSuperProp::ToByteArray() const
{
    FSerialize writer;
    WriteTo(writer);
    return writer.GetByteArray();
}

bool FSuperProp::FromByteArray(const QByteArray &body)
{
    FSerialize reader;
    reader.BeginRead(body);
    // Bytes behind the set stay unread and do not make this fail.
    return ReadFrom(reader);
}

void FSuperProp::LoadFromFIni(const QString &path)
{
    const QList<QByteArray> lines = FTools::File_Load(path).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> pieces = line.split('=');
        // A line without '=' is a single piece and so serves as both name and value.
        QByteArray name = pieces.first();
        QByteArray value = pieces.last();
        for (const char blank : {' ', '\t', '\r'}) {
            name.replace(blank, QByteArray());
            value.replace(blank, QByteArray());
        }
        value.replace('"', QByteArray());
        AddVar(QString::fromUtf8(name), value);
    }
}

void FSuperProp::WriteTo(FSerialize &writer) const
{
    // Iteration follows the map's key order, so equal sets give equal bytes.
    writer.WriteInt(m_vars.size());
    for (auto it = m_vars.constBegin(); it != m_vars.constEnd(); ++it) {
        writer.WriteString(it.key());
        writer.WriteByteArray(it.value());
    }
}

bool FSuperProp::ReadFrom(FSerialize &reader)
{
    const int count = reader.ReadInt();
    // Dividing what is left avoids the overflow that multiplying a hostile count could cause: 20
    // bytes allow at most 2 variables.
    if (reader.HasReadFailed() || count < 0 || count > reader.Remaining() / MinVariableSize)
        return false;
    // Filled aside and swapped in at the end, so a fault halfway leaves the current variables
    // alone.
    QMap<QString, QByteArray> vars;
    for (int i = 0; i < count; ++i) {
        const QString name = reader.ReadString();
        const QByteArray value = reader.ReadByteArray();
        // One check covers both reads, as the flag persists, and it comes before the insert so
        // that a clamped name or value is not stored.
        if (reader.HasReadFailed())
            return false;
        if (!vars.contains(name))
            vars.insert(name, value);
    }
    m_vars.swap(vars);
    return true;
}
