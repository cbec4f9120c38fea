#pragma once

#include "ZuACommand.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// A command on one file, named relative to the working directory (the install folder). Names are
// checked before every attempt (ZuInstallPath): a refused name fails the attempt.
class ZUDEPLOYER_EXPORT ZuACommandToFile : public ZuACommand
{
public:
    ZuACommandToFile();
    explicit ZuACommandToFile(const QString &fileName);
    ZuACommandToFile(const ZuACommandToFile &other);
    ~ZuACommandToFile() override;

    void UserDefine(const ZuICommandUserDefine &define) override;
    QString GetFileName() const override;
    QString GetCommandText() const override;

    // key, CommandKind, then filename.
    void LoopFields(FieldsLooper &looper) const override;

    // The file name as stored (path included).
    const QString &GetStoredFileName() const { return m_fileName; }

protected:
    // Runs attempt on the file's path in the working directory, after the name check, with the
    // failure text file name + failureWord.
    bool ExecuteOnFile(const ZuICommandUserExecute &user, const char *what, const QString &failureWord,
                       const std::function<bool(const QString &path)> &attempt) const;

    QString m_fileName;
};

} // namespace zudeployer
