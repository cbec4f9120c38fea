/*
 * Walks the serial settings as named fields in one fixed order, which DefaultAbsent relies on to
 * pair this object's fields by index with those of a default-constructed one.
 */
#include "ComPortSettings.h"

#include <QDomElement>
#include <QList>

namespace zuconfiguration {

namespace {

QList<ZuFieldPtr> fieldsOf(const ComPortSettings &settings)
{
    QList<ZuFieldPtr> fields;
    // Returning true lets LoopFields go on to the next setting; false would cut the list short.
    FieldsLooperF looper([&fields](ZuFieldPtr &field) {
        fields.append(field);
        return true;
    });
    settings.LoopFields(looper);
    return fields;
}

} // namespace

bool ComPortSettings::LoopFields(FieldsLooper &looper) const
{
    return looper.Visit(QStringLiteral("PortName"), portName) && looper.Visit(QStringLiteral("BaudRate"), baudRate)
        && looper.Visit(QStringLiteral("Parity"), parity) && looper.Visit(QStringLiteral("DataBits"), dataBits)
        && looper.Visit(QStringLiteral("StopBits"), stopBits)
        && looper.Visit(QStringLiteral("FlowControl"), flowControl) && looper.Visit(QStringLiteral("Timeout"), timeout);
}

void ComPortSettings::DefaultAbsent(const QDomElement &element)
{
    const ComPortSettings defaults;
    const QList<ZuFieldPtr> mine = fieldsOf(*this);
    const QList<ZuFieldPtr> standard = fieldsOf(defaults);
    for (int i = 0; i < mine.size(); ++i) {
        // Presence decides, not content: an attribute that is there keeps whatever was read from
        // it.
        if (!element.hasAttribute(mine.at(i)->GetName()))
            mine.at(i)->CopyValue(*standard.at(i));
    }
}

long ComPortSettings::WriteTimeout() const
{
    // A timeout of 250 stays 250, while 0 or -5 gives 1000.
    return timeout > 0 ? timeout : ComPortSettings().timeout;
}

} // namespace zuconfiguration
