// auth.*: password and e-mail code login, registration with the image captcha,
// QR-code login, session and logout.
#include "Commands.h"
#include "Session.h"

namespace devservice {

namespace {

bool looksLikeEmail(const std::string &email)
{
    const auto at = email.find('@');
    // The npos test has to come first: it ends the expression for an empty string, on which back()
    // would be undefined.
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos
        && email.find(' ') == std::string::npos && email.back() != '.';
}

Json getUserInfo(CommandContext &ctx, const Payload &)
{
    return userInfo(ctx.state);
}

// Walks through all accounts because the typed text may be an e-mail, a user id or a nickname.
// Name and password must fit the same account, so two accounts sharing a nickname are told apart
// by their passwords.
Json loginPassword(CommandContext &ctx, const Payload &p)
{
    const std::string accountText = lowerAscii(trim(p.text("account")));
    const std::string password = p.text("password");
    p.flag("remember");
    for (auto &[email, account] : ctx.state.accounts) {
        // A profile without user_name is compared as "\x01" instead of as empty text, so an empty
        // account field does not match it.
        const bool named = accountText == email || accountText == account.userId
            || accountText == lowerAscii(account.profile.value("user_name", "\x01"));
        if (named && password == account.password) {
            ctx.state.signIn(email, "password");
            return Json{{"session", loginSession(ctx.state, account)}};
        }
    }
    // One message covers both an unknown account and a wrong password.
    throw CommandError("账号或密码错误", ctx.command + ": invalid credentials");
}

Json loginCode(CommandContext &ctx, const Payload &p)
{
    const std::string email = lowerAscii(trim(p.text("email")));
    const std::string code = trim(p.text("code"));
    const auto account = ctx.state.accounts.find(email);
    if (account == ctx.state.accounts.end())
        throw CommandError("该邮箱尚未注册", ctx.command + ": unknown e-mail");
    // operator[] adds a zero entry for an e-mail not seen before, and zero means that no code was
    // sent. smsCode is what raises this counter.
    if (ctx.state.codeSends[email] == 0)
        throw CommandError("请先获取验证码", ctx.command + ": no code was sent to this e-mail");
    if (code != ctx.catalog.account.value("email_code", ""))
        throw CommandError("验证码错误或已过期", ctx.command + ": code mismatch");
    ctx.state.signIn(email, "code");
    return loginSession(ctx.state, account->second); // this endpoint answers with the bare session
}

// Checks the request, then whether the e-mail fits the purpose ("Reg" needs a free one, "login" a
// registered one), then the captcha or the free quota. The counter rises only after all of them
// pass, so a refused request does not use up a free send.
Json smsCode(CommandContext &ctx, const Payload &p)
{
    const std::string type = trim(p.text("type"));
    const std::string email = lowerAscii(trim(p.text("email")));
    const std::string uuid = trim(p.text("uuid"));
    const std::string dots = trim(p.text("dots"));
    if (type != "login" && type != "Reg")
        p.reject("type", " login 或 Reg");
    if (!looksLikeEmail(email))
        throw CommandError("邮箱格式不正确", ctx.command + ": " + email);
    const bool registered = ctx.state.accounts.count(email) > 0;
    if (type == "Reg" && registered)
        throw CommandError("该邮箱已注册", ctx.command + ": e-mail taken");
    if (type == "login" && !registered)
        throw CommandError("该邮箱尚未注册", ctx.command + ": unknown e-mail");
    const Json &limit = ctx.catalog.account.at("code_rate_limit");
    // A request that carries a uuid is judged by its captcha even while free sends remain. With
    // free_sends at 1, the first request without uuid sees 0 and passes; the second sees 1 and is
    // refused until a captcha is solved.
    if (!uuid.empty()) {
        const auto it = ctx.state.captchaAnswers.find(uuid);
        // Computed before the erase below, which invalidates the iterator. An unknown uuid counts
        // as a wrong answer.
        const bool right = it != ctx.state.captchaAnswers.end() && it->second == dots;
        if (it != ctx.state.captchaAnswers.end())
            ctx.state.captchaAnswers.erase(it); // every captcha answers once
        if (!right)
            throw CommandError("图形验证失败，请重新计算", ctx.command + ": code 429101: captcha mismatch");
    } else if (ctx.state.codeSends[email] >= limit.value("free_sends", 1)) {
        throw CommandError(limit.value("refusal", "请完成图形验证"), ctx.command + ": " + limit.value("refusal_detail", "429101"));
    }
    ++ctx.state.codeSends[email];
    return Json{{"code", 0}, {"msg", "验证码已发送至邮箱"}};
}

Json captcha(CommandContext &ctx, const Payload &p)
{
    p.text("type");
    const auto &captchas = ctx.catalog.captchas;
    if (captchas.empty())
        throw CommandError("图形验证码暂不可用", ctx.command + ": no captcha pictures");
    // Takes the pictures in turn: with three of them, turns 0, 1, 2, 3 give pictures 0, 1, 2, 0.
    // The check for an empty list above also keeps the modulo from dividing by zero.
    const CaptchaData &c = captchas[ctx.state.captchaTurn++ % captchas.size()];
    const std::string uuid = ctx.state.nextId("cap-");
    // Stored under the new uuid, where smsCode looks up the answer and compares it with "dots".
    ctx.state.captchaAnswers[uuid] = c.answer;
    return Json{{"uuid", uuid}, {"image_base64", c.image}};
}

// Creates the account but does not sign it in; the client has to log in afterwards. The code is
// accepted only if smsCode has sent one to the same e-mail, since the counter is kept per address.
Json registerAccount(CommandContext &ctx, const Payload &p)
{
    const std::string name = trim(p.text("user_name"));
    const std::string email = lowerAscii(trim(p.text("email")));
    const std::string code = trim(p.text("smscode"));
    const std::string password = p.text("password");
    if (name.empty())
        throw CommandError("请输入昵称", ctx.command + ": empty user_name");
    if (!looksLikeEmail(email))
        throw CommandError("邮箱格式不正确", ctx.command + ": " + email);
    if (ctx.state.accounts.count(email))
        throw CommandError("该邮箱已注册", ctx.command + ": e-mail taken");
    if (ctx.state.codeSends[email] == 0 || code != ctx.catalog.account.value("email_code", ""))
        throw CommandError("验证码错误或已过期", ctx.command + ": code mismatch");
    if (password.size() < 6)
        throw CommandError("密码至少 6 位", ctx.command + ": password too short");
    AccountState account;
    // The number is taken after the last check, so a refused registration does not use one up.
    account.userId = std::to_string(ctx.state.nextUserId++);
    account.email = email;
    account.password = password;
    // created_at is text in whole seconds: 1700000000123 ms becomes "1700000000".
    account.profile = Json{{"user_name", name}, {"pic_url", ""}, {"sex", 0}, {"birthday", ""},
        {"created_at", std::to_string(nowMs() / 1000)}};
    // The key is the lower-cased e-mail, the same form that loginCode and smsCode look up.
    ctx.state.accounts.emplace(email, std::move(account));
    return Json{{"code", 0}, {"msg", "注册成功"}};
}

Json logout(CommandContext &ctx, const Payload &)
{
    // Only the session goes; accounts with their history and favourites stay for the next login.
    ctx.state.signedIn.clear();
    ctx.state.accessToken.clear();
    return noData();
}

Json getQrCode(CommandContext &ctx, const Payload &)
{
    const std::string sid = ctx.state.nextId("qr-");
    // operator[] creates the ticket. startQrLogin measures the expiry from this time.
    ctx.state.qrTickets[sid].createdMs = nowMs();
    const Json &flow = ctx.catalog.account.at("qr_login");
    return Json{{"qr_login", Json{{"session_id", sid}, {"qr_content", "tavik://qr-login?session=" + sid},
                                 {"message", "二维码已生成，等待扫码"},
                                 {"poll_after_ms", flow.value("poll_after_ms", 1500)}}}};
}

// Callers pass 0 as the delay for the statuses that end the flow (expired, cancelled, logged_in)
// and the catalogue's interval while polling should go on.
Json qrStatus(const std::string &status, const std::string &message, int pollAfterMs)
{
    return Json{{"status", status}, {"qr_login", Json{{"message", message}, {"poll_after_ms", pollAfterMs}}}};
}

// Handles one poll of the QR flow. The number of polls drives the progress: with the default 2 and
// 2, polls 1 and 2 answer "waiting", 3 and 4 "scanned", and the fifth signs in.
Json startQrLogin(CommandContext &ctx, const Payload &p)
{
    const std::string sid = trim(p.text("session_id"));
    const Json &flow = ctx.catalog.account.at("qr_login");
    const int pollAfter = flow.value("poll_after_ms", 1500);
    const auto it = ctx.state.qrTickets.find(sid);
    if (it == ctx.state.qrTickets.end())
        return qrStatus("expired", "二维码已失效，请刷新", 0);
    QrTicketState &ticket = it->second;
    // Tested before the expiry, so a cancelled ticket goes on answering "cancelled" however old it
    // is. Neither exit counts as a poll.
    if (ticket.cancelled)
        return qrStatus("cancelled", "二维码已取消", 0);
    if (nowMs() - ticket.createdMs > flow.value("expires_after_ms", 180000))
        return qrStatus("expired", "二维码已过期，请刷新", 0);
    const int waiting = flow.value("waiting_polls", 2);
    const int scanned = flow.value("scanned_polls", 2);
    ++ticket.polls;
    if (ticket.polls <= waiting)
        return qrStatus("waiting", "等待扫码", pollAfter);
    if (ticket.polls <= waiting + scanned)
        return qrStatus("scanned", "已扫码，请在手机上确认登录", pollAfter);
    // The phone app confirms with the demo account.
    const std::string email = lowerAscii(firstText(ctx.catalog.account.at("demo_account"), {"email"}));
    // A client that polls again after the login gets the session once more, but signIn runs only
    // once per ticket.
    if (!ticket.confirmed) {
        ticket.confirmed = true;
        ctx.state.signIn(email, "qrcode");
    }
    Json reply = qrStatus("logged_in", "登录成功", 0);
    // at() throws if the demo account is not among the accounts; its e-mail was lower-cased above
    // to fit their keys.
    reply["session"] = loginSession(ctx.state, ctx.state.accounts.at(email));
    return reply;
}

// Answers "ok" for an unknown id too, so a repeated cancel does no harm. The ticket is marked and
// not erased; otherwise the next poll would report "expired" where "cancelled" is meant.
Json cancelQrLogin(CommandContext &ctx, const Payload &p)
{
    const std::string sid = trim(p.text("session_id"));
    if (const auto it = ctx.state.qrTickets.find(sid); it != ctx.state.qrTickets.end())
        it->second.cancelled = true;
    return Json{{"status", "ok"}};
}

} // namespace

void addAuthCommands(CommandTable &table)
{
    // All of these handlers work on ctx.state, hence the flag is true throughout.
    table["auth.get_user_info"] = {getUserInfo, true};
    table["auth.login_password"] = {loginPassword, true};
    table["auth.login_code"] = {loginCode, true};
    table["auth.smscode"] = {smsCode, true};
    table["auth.captcha"] = {captcha, true};
    table["auth.register"] = {registerAccount, true};
    table["auth.logout"] = {logout, true};
    table["auth.get_qr_code"] = {getQrCode, true};
    table["auth.start_qr_login"] = {startQrLogin, true};
    table["auth.cancel_qr_login"] = {cancelQrLogin, true};
}

} // namespace devservice
