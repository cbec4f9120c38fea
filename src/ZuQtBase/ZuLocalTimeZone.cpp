#include "ZuLocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace {

// Set while the library is loaded, before the program's own threads start, so changing the
// environment is safe.
const QByteArray TzAtLoad = [] {
    const QByteArray found = qgetenv("TZ");
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
    return found;
}();

} // namespace

const char *ZuLocalTimeZone::TzAtStart()
{
    return TzAtLoad.constData();
}
