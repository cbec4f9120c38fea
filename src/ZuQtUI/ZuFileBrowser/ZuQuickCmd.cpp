/*
 * Carries a command's id and name in a QObject that copies like a value.
 */
#include "ZuQuickCmd.h"

namespace zufile_browser {

ZuQuickCmd::ZuQuickCmd() = default;

ZuQuickCmd::ZuQuickCmd(long id, const QString &name)
    : m_id(id)
    , m_name(name)
{
}

// QObject cannot be copied, so the base starts fresh: parent and connections stay with other.
ZuQuickCmd::ZuQuickCmd(const ZuQuickCmd &other)
    : QObject()
    , m_id(other.m_id)
    , m_name(other.m_name)
{
}

// Unlike the setters, assignment emits no onValueChanged.
ZuQuickCmd &ZuQuickCmd::operator=(const ZuQuickCmd &other)
{
    m_id = other.m_id;
    m_name = other.m_name;
    return *this;
}

void ZuQuickCmd::setName(const QString &name)
{
    m_name = name;
    emit onValueChanged();
}

void ZuQuickCmd::setID(long id)
{
    m_id = id;
    emit onValueChanged();
}

} // namespace zufile_browser
