/*
 * Passes each message streamed into it, with the kind and source location stored at construction,
 * to the process-wide ZuLogWriter.
 */
#include "ZuToQt.h"
#include "ZuLogWriter.h"

namespace zulog {

ZuToQt::ZuToQt(FileKind kind, const char *sourceFile, int line)
    : m_kind(kind)
    , m_file(sourceFile)
    , m_line(line)
{
}

ZuToQt::~ZuToQt() = default;

ZuToQt &ZuToQt::operator<<(const QString &message)
{
    ZuLogWriter::instance().write(m_kind, m_file, m_line, message);
    return *this;
}

} // namespace zulog
