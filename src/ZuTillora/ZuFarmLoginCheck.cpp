/*
 * Decides a login by looking the user up in the holder's current database and comparing the stored
 * password with the given one. Each outcome other than a match, a failed lookup included, ends in
 * false.
 */
#include "ZuFarmLoginCheck.h"

#include "ZuDatabaseHolder.h"
#include "ZuIDatabase.h"
#include "ZuLog.h"
#include "ZuWireText.h"

#include <algorithm>
#include <exception>

namespace tillora {

ZuFarmLoginCheck::ZuFarmLoginCheck(const std::shared_ptr<ZuDatabaseHolder> &database)
    : m_database(database)
{
}

bool ZuFarmLoginCheck::operator()(const std::string &userId, const std::string &password) const
{
    if (userId.empty() || password.empty())
        return false;
    try {
        // The shared pointer keeps this database alive for the whole lookup.
        const std::shared_ptr<ZuIDatabase> database = m_database->current();
        if (!database) {
            ZU_LOG(zulog::KindError, "%s", "登录被拒绝：服务器没有数据库");
            return false;
        }
        const ZuUserInfoPtr user = database->getUserInfo(ZuWireText::fromWire(userId));
        if (!user)
            return false;
        const std::string stored = ZuWireText::toWire(user->getPassword());
        return !stored.empty() && sameText(stored, password);
    } catch (const std::exception &e) {
        ZU_LOG(zulog::KindError, "登录被拒绝：读取用户失败：%s", e.what());
    } catch (...) {
        ZU_LOG(zulog::KindError, "%s", "登录被拒绝：读取用户失败");
    }
    return false;
}

bool ZuFarmLoginCheck::sameText(const std::string &a, const std::string &b)
{
    const std::size_t length = std::max(a.size(), b.size());
    // Recorded up front, because the zero padding below would otherwise make a text equal to
    // itself followed by a zero byte.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        // Differences are collected without leaving the loop: 0x61 against 0x63 leaves 0x02, which
        // later bytes cannot clear.
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

} // namespace tillora
