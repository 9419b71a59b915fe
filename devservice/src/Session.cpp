/*
 * Builds two JSON views of one signed-in account, taking the profile from AccountState and the
 * login type and token from ServiceState. loginSession is handed the account by its caller, while
 * userInfo finds it through the signed-in e-mail and so can also answer for a signed-out viewer.
 */
#include "Session.h"

namespace devservice {

Json loginSession(const ServiceState &state, const AccountState &account)
{
    Json user{{"nickname", account.profile.value("user_name", "")}, {"avatar", account.profile.value("pic_url", "")},
        {"email", account.email}};
    // A field the profile lacks is left out of the reply, not sent as null.
    for (const char *key : {"sex", "birthday", "created_at"}) {
        if (account.profile.contains(key))
            user[key] = account.profile[key];
    }
    return Json{{"logged_in", true}, {"user_id", account.userId}, {"account", account.email},
        {"login_type", state.loginType}, {"access_token", state.accessToken}, {"user_name", ""},
        {"user", std::move(user)}, {"vips", account.vips}};
}

Json userInfo(const ServiceState &state)
{
    const auto it = state.accounts.find(state.signedIn);
    if (state.signedIn.empty() || it == state.accounts.end())
        return Json{{"logged_in", false}};
    const AccountState &account = it->second;
    Json user = Json::object();
    for (const char *key : {"sex", "birthday"}) {
        if (account.profile.contains(key))
            user[key] = account.profile[key];
    }
    // The id goes out as a number here, not as text, so std::stoll throws if it does not begin
    // with one.
    Json info{{"logged_in", true}, {"uid", std::stoll(account.userId)}, {"account", account.email},
        {"login_type", state.loginType}, {"token", state.accessToken},
        {"user_name", account.profile.value("user_name", "")}, {"pic_url", account.profile.value("pic_url", "")},
        {"email", account.email}, {"reg_time", account.profile.value("created_at", Json(""))},
        {"user", std::move(user)}, {"vips", account.vips}};
    return info;
}

} // namespace devservice
