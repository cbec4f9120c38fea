#pragma once

#include "zubrowser_global.h"
#include "ZuBORegexSheet.h"
#include "ZuBOUserInfo.h"
#include "ZuBOVarSheet.h"
#include "ZuBOWeb.h"
#include "ZuBRecordList.h"
#include "ZuBSecretKeyState.h"
#include "ZuBUserOption.h"

#include <QSet>
#include <QStringList>

// What the browser keeps between runs (root element "options"): the favourite-site tree
// ("Web"), the user's variables ("VarSheet"), the user-information rows ("UserInfo"), the user
// options with the visit list ("UserOPtion") and the form sheets ("Sheets", in file order).
//
// Files: "browser.xml" (published, only read) and "user.config" (the user's copy, merged in at
// start). The user's copy is written by saveToFile: atomically, readable by the user only, and
// with the value of every variable that an isEncryption item binds in protected form
// (ZuBSecretBox), and so is the value of every variable the file holds sealed, also once no item
// marks it so any more. Loading restores protected values; one that cannot be restored (its key is
// missing, unreadable or another, its text damaged) reads as empty with a log line naming the
// variable and why, and its protected text is written back as it was read until a new value is
// saved in its place, so it reads again once its key is back. A new value is protected only with
// a key that opens the protected texts the file holds (or any key, when it holds none; then a
// missing key is made): otherwise it is not saved, the text the file held for it is written
// again, and the save says why (ZuBSecretKeyState). Giving up the protected texts held is the
// user's explicit choice (giveUpProtectedSecrets). Variables of the user's file that the options
// do not declare are kept as the file held them and written back. Published copies are written
// clear by savePublishedFile.
class ZUBROWSER_EXPORT ZuBOOption : public ZuFieldsObject
{
public:
    static constexpr int MaxRecentEntries = 5;

    ZuBOOption();
    ~ZuBOOption() override;
    ZuBOOption(const ZuBOOption &) = delete;
    ZuBOOption &operator=(const ZuBOOption &) = delete;

    // The files in the current working folder.
    static QString browserFilePath();
    static QString userFilePath();
    static QString editorFilePath();

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjects(ObjectLooper fn) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    bool FromXml(const QDomElement &element) override;

    // Reads the file into this object (lists are appended to). False when the file cannot be
    // opened or is not well-formed XML; true also without an "options" element.
    bool loadFromFile(const QString &path);
    // Writes the whole object as the user's file (see above); false when it cannot be written,
    // the old file then stays. unsealed, when given, gets the secret variables whose new value
    // could not be protected, and so is not in the file; keyState why (Usable when nothing was
    // left unprotected).
    bool saveToFile(const QString &path, QStringList *unsealed = nullptr, ZuBSecretKeyState *keyState = nullptr) const;
    // Writes the whole object in clear, atomically (the editor's published copy).
    bool savePublishedFile(const QString &path) const;

    // Takes over what the user's file may change: the values of variables this object already
    // has (the others are kept aside as the file held them, unused), the sites and groups the
    // user made (with their ParentID, also when the group is missing here), and the user options
    // with a copy of the visits.
    void mergeUserData(const ZuBOOption &user);
    // Loads a fresh object from path and merges it; the result of the load.
    bool mergeUserFile(const QString &path);

    // The user's word that the secrets protected before are to be given up (their key is missing,
    // damaged, another, or not confirmed by the one text held): every protected text kept is
    // forgotten, so the next save protects new values with the key at hand, or with a new one,
    // which is made first; a damaged key file is first kept aside (keptAside gets its new name),
    // never deleted. Nothing is forgotten before a key is at hand: false (logged, why gets the
    // key's state) when the key file cannot be read or is a link to a missing file, a damaged one
    // cannot be kept aside, or no key can be made.
    bool giveUpProtectedSecrets(QString *keptAside = nullptr, ZuBSecretKeyState *why = nullptr);

    // The names of the variables whose values are secret: those bound by an isEncryption item,
    // and those the user's file holds sealed (ZuBOVarSheet::wasSealed): a value sealed once is
    // never written back in clear, nor shown unmasked, whatever the published options now mark.
    QSet<QString> secretVariableNames() const;
    bool isSecretVariable(const QString &name) const;

    int sheetCount() const { return m_sheets.count(); }
    ZuBORegexSheet *sheetAt(int index) const { return m_sheets.at(index); }
    ZuBORegexSheet *appendSheet(ZuBORegexSheet *sheet) { return m_sheets.append(sheet); }
    void removeSheetAt(int index) { m_sheets.removeAt(index); }
    const QList<ZuBORegexSheet *> &sheets() const { return m_sheets.items(); }
    // The first sheet whose expression matches the whole address, or null.
    ZuBORegexSheet *_findRegexSheet(const QString &url) const;

    // Remembers an entered text (at most MaxRecentEntries; the first one is never dropped).
    void addRecentEntry(const QString &text);
    const QStringList &recentEntries() const { return m_recentEntries; }

    ZuBOWeb &web() { return m_web; }
    const ZuBOWeb &web() const { return m_web; }
    ZuBOVarSheet &varSheet() { return m_varSheet; }
    const ZuBOVarSheet &varSheet() const { return m_varSheet; }
    ZuBOUserInfo &userInfo() { return m_userInfo; }
    const ZuBOUserInfo &userInfo() const { return m_userInfo; }
    ZuBUserOption &userOption() { return m_userOption; }
    const ZuBUserOption &userOption() const { return m_userOption; }

private:
    void revealSecrets();

    ZuBOWeb m_web;
    ZuBOVarSheet m_varSheet;
    ZuBOUserInfo m_userInfo;
    ZuBUserOption m_userOption;
    ZuBRecordList<ZuBORegexSheet> m_sheets;
    QStringList m_recentEntries;
};
