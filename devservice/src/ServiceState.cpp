/*
 * Seeds one demo account from the catalogue and keeps track of who is signed in. The lower-case
 * e-mail ties the parts together: it keys the account map, signIn stores it, and current looks it
 * up again on every call. requireSignedIn builds on current and throws where current would give
 * null.
 */
#include "ServiceState.h"

#include "Catalog.h"

#include <random>

namespace devservice {

std::string lowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

ServiceState::ServiceState(const Catalog &catalog)
{
    const Json &demo = catalog.account.at("demo_account");
    AccountState account;
    account.userId = firstText(demo, {"user_id"});
    account.email = lowerAscii(firstText(demo, {"email"}));
    account.password = demo.value("password", "");
    for (const char *key : {"user_name", "pic_url", "sex", "birthday", "created_at"}) {
        if (demo.contains(key))
            account.profile[key] = demo[key];
    }
    account.vips = demo.value("vips", Json::array());
    for (const auto &row : catalog.account.value("history", Json::array()))
        account.history.push_back(row);
    for (const auto &row : catalog.account.value("favorites", Json::array()))
        account.favorites.push_back(row);
    for (const auto &row : catalog.account.value("vip_records", Json::array()))
        account.records.push_back(row);
    // The map's pair builds its key before its value, so the e-mail is copied before the account
    // is moved from.
    accounts.emplace(account.email, std::move(account));
    hostConfig = catalog.app.at("host_config");
}

AccountState *ServiceState::current()
{
    if (signedIn.empty())
        return nullptr;
    const auto it = accounts.find(signedIn);
    return it == accounts.end() ? nullptr : &it->second;
}

// The reference points into the map, whose entries stay in place when others are added.
AccountState &ServiceState::requireSignedIn(const std::string &command)
{
    AccountState *account = current();
    if (!account)
        throw CommandError("请先登录", command + ": 401 unauthorized");
    return *account;
}

void ServiceState::signIn(const std::string &email, const std::string &type)
{
    signedIn = lowerAscii(email);
    loginType = type;
    std::random_device device;
    static const char *digits = "0123456789abcdef";
    accessToken = "tk_";
    // Each round keeps the low four bits of a random number, 0 to 15, and uses them to pick one
    // hex digit.
    for (int i = 0; i < 32; ++i)
        accessToken += digits[device() & 0xF];
}

std::string ServiceState::nextId(const std::string &prefix)
{
    // The growing sequence keeps two ids made in the same millisecond apart.
    return prefix + std::to_string(nowMs()) + std::to_string(++sequence);
}

} // namespace devservice
