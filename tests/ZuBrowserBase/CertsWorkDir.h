#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary working folder with a fresh "certs" folder of IceSSL files, made the current folder
// while the object lives (the translation client and server read "certs" from there).
class CertsWorkDir
{
public:
    explicit CertsWorkDir(bool withCerts = true);
    ~CertsWorkDir();
    CertsWorkDir(const CertsWorkDir &) = delete;
    CertsWorkDir &operator=(const CertsWorkDir &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_error;
    bool m_valid = false;
};
