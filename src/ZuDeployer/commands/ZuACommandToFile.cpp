/*
 * Turns the stored relative name into a path under the current directory and runs a derived
 * command's action on it. Execute of a derived class calls ExecuteOnFile, which puts the name
 * check and the action inside one attempt.
 */
#include "ZuACommandToFile.h"

#include "ZuICommandUserDefine.h"
#include "ZuInstallPath.h"

#include <QDir>

#include <algorithm>

namespace zudeployer {

ZuACommandToFile::ZuACommandToFile() = default;

ZuACommandToFile::ZuACommandToFile(const QString &fileName)
    : m_fileName(fileName)
{
}

ZuACommandToFile::ZuACommandToFile(const ZuACommandToFile &other) = default;

ZuACommandToFile::~ZuACommandToFile() = default;

void ZuACommandToFile::UserDefine(const ZuICommandUserDefine &define)
{
    m_fileName = define.GetTargetFile();
}

// Both "/" and "\" end a folder name, as in the names that publications carry.
QString ZuACommandToFile::GetFileName() const
{
    // lastIndexOf gives -1 for an absent separator, so the larger index is the last one:
    // "bin\a/b.exe" gives max(5, 3) = 5 and mid(6) = "b.exe", and a bare name gives mid(0), the
    // whole name.
    const int end = std::max(m_fileName.lastIndexOf(QLatin1Char('/')), m_fileName.lastIndexOf(QLatin1Char('\\')));
    return m_fileName.mid(end + 1);
}

QString ZuACommandToFile::GetCommandText() const
{
    return QString();
}

void ZuACommandToFile::LoopFields(FieldsLooper &looper) const
{
    VisitCommandFields(looper) && looper.Visit(QStringLiteral("filename"), m_fileName);
}

bool ZuACommandToFile::ExecuteOnFile(const ZuICommandUserExecute &user, const char *what,
                                     const QString &failureWord,
                                     const std::function<bool(const QString &)> &attempt) const
{
    return ExecuteAttempts(user, m_fileName + failureWord, [&] {
        // Read again at each attempt, so the check and the joined path use the same folder.
        const QString folder = QDir::currentPath();
        return ZuInstallPath::CheckName(m_fileName, folder, what)
               && attempt(ZuInstallPath::Join(folder, m_fileName));
    });
}

} // namespace zudeployer
