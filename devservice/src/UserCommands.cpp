// user.*: VIP plans, purchase records, payment orders and their polling.
#include "Commands.h"

#include <algorithm>
#include <ctime>

namespace devservice {

namespace {

// The result points into the catalogue, so it must not outlive it; null means that no plan has
// this id.
const Json *findPlan(const Catalog &catalog, int64_t id)
{
    for (const auto &plan : catalog.account.at("vip_plans")) {
        if (firstInt(plan, {"id", "vip_id", "price_id"}) == id)
            return &plan;
    }
    return nullptr;
}

// Digits alone are taken as epoch seconds up to 100000000000 and as milliseconds above that:
// 1700000000 becomes 1700000000000, which would itself pass unchanged. Other text is read as local
// time. Empty or unreadable text gives 0, which grantPlan's maximum with the current time then
// ignores.
int64_t parseExpiryMs(const std::string &text)
{
    if (text.empty())
        return 0;
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        const int64_t n = std::stoll(text);
        return n <= 100000000000LL ? n * 1000 : n;
    }
    std::tm tm{};
    if (strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm) == nullptr)
        return 0;
    // A negative value makes mktime work out daylight saving itself; the zero left by tm{} would
    // claim standard time and shift summer dates by an hour.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

// A paid plan extends the grant of its channel (or adds one) and leaves a record.
void grantPlan(AccountState &account, const Json &plan)
{
    const int64_t channel = firstInt(plan, {"channel_id", "channelId", "cid"});
    const int64_t value = std::max<int64_t>(1, firstInt(plan, {"face_value", "faceValue", "value"}));
    const int64_t unit = firstInt(plan, {"unit"});
    // Unit 3 counts years of 365 days, unit 2 months of 30 days, and other units plain days, so a
    // value of 3 with unit 2 gives 90 days.
    const int64_t days = unit == 3 ? 365 * value : unit == 2 ? 30 * value : value;
    int64_t from = nowMs();
    Json *grant = nullptr;
    for (auto &g : account.vips) {
        if (firstInt(g, {"vip_channel", "vipChannel", "channel"}) == channel) {
            grant = &g;
            // Time still left is kept: with 10 days remaining, a 30-day plan ends 40 days from
            // now. An expired grant counts from now instead.
            from = std::max(from, parseExpiryMs(firstText(g, {"vip_expired_at", "vipExpiredAt", "expired_at"})));
        }
    }
    // This text must stay in a form that parseExpiryMs can read, or the next purchase would lose
    // the remaining time.
    const std::string expires = formatLocalTime(from + days * 86400000LL);
    if (grant) {
        *grant = Json{{"vip_channel", channel}, {"vip_expired_at", expires}};
    } else {
        account.vips.push_back(Json{{"vip_channel", channel}, {"vip_expired_at", expires}});
    }
    std::string name = firstText(plan, {"channel_name", "channelName"});
    account.records.insert(account.records.begin(),
        Json{{"channel_name", name.empty() ? "全站" : name}, {"face_value", value}, {"unit", unit},
            {"create_at", nowMs() / 1000}});
}

// The plan list needs no sign-in. For records, the page arguments are read before the sign-in
// check, so a malformed request is reported first.
Json vip(CommandContext &ctx, const Payload &p)
{
    const std::string action = p.text("action");
    if (action == "list")
        return Json{{"code", 0}, {"data", Json{{"list", ctx.catalog.account.at("vip_plans")}}}};
    if (action != "record")
        p.reject("action", " list 或 record");
    const int64_t page = p.integer("page");
    const int64_t limit = p.integer("limit");
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    Json list = Json::array();
    const auto [first, last] = pageRange(account.records.size(), page, limit);
    for (size_t i = first; i < last; ++i)
        list.push_back(account.records[i]);
    return Json{{"data", Json{{"list", std::move(list)}, {"total", account.records.size()}}}};
}

Json createOrder(CommandContext &ctx, const Payload &p)
{
    // The type, v_id, player and part values are read but not used further; vip_id alone decides
    // what is ordered.
    p.integer("type");
    const Json *extend = p.member("extend");
    if (!extend || !extend->is_object())
        p.reject("extend", "对象");
    const Payload ext(ctx.command + " extend", *extend);
    const int64_t planId = ext.integer("vip_id");
    ext.integer("v_id");
    ext.text("player");
    ext.text("part");
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    const Json *plan = findPlan(ctx.catalog, planId);
    if (!plan || firstInt(*plan, {"status"}) != 1)
        return Json{{"code", 500}, {"msg", "套餐不存在或已下架"}};
    const std::string orderNo = ctx.state.nextId("VIP");
    OrderState order;
    // The order keeps its own copy of the plan and the buyer's e-mail, so searchOrder credits the
    // buyer even if someone else is signed in by then.
    order.plan = *plan;
    order.email = account.email;
    ctx.state.orders.emplace(orderNo, std::move(order));
    const int64_t price = firstInt(*plan, {"coin", "price", "amount"});
    return Json{{"code", 0}, {"msg", "ok"},
        {"data", Json{{"data", Json{{"orderNo", orderNo},
                                   {"pay_url", "tavik-pay://vip?order=" + orderNo + "&amount=" + std::to_string(price)}}}}}};
}

// Both final states, closed and success, are sent with a poll delay of 0.
Json orderStatus(const std::string &state, const std::string &message, int pollAfterMs)
{
    return Json{{"code", 0}, {"data", Json{{"state", state}, {"msg", message}, {"poll_after_ms", pollAfterMs}}}};
}

// Payment is simulated by counting polls. With the default of two pending and two scanned polls,
// calls 1 and 2 answer pending, 3 and 4 unpaid_scan, and call 5 pays the order.
Json searchOrder(CommandContext &ctx, const Payload &p)
{
    const std::string orderNo = trim(p.text("order_no"));
    p.text("api");
    const auto it = ctx.state.orders.find(orderNo);
    if (it == ctx.state.orders.end())
        return orderStatus("closed", "订单不存在或已关闭", 0);
    OrderState &order = it->second;
    const Json &flow = ctx.catalog.account.at("payment");
    const int pollAfter = flow.value("poll_after_ms", 1500);
    if (!order.paid) {
        ++order.polls;
        const int pending = flow.value("pending_polls", 2);
        const int scanned = flow.value("scanned_polls", 2);
        if (order.polls <= pending)
            return orderStatus("pending", "等待扫码支付", pollAfter);
        if (order.polls <= pending + scanned)
            return orderStatus("unpaid_scan", "已扫码，等待支付", pollAfter);
        // The flag makes the grant happen once per order; later polls skip this block and just
        // repeat the success reply.
        order.paid = true;
        if (const auto account = ctx.state.accounts.find(order.email); account != ctx.state.accounts.end())
            grantPlan(account->second, order.plan);
    }
    return orderStatus("success", "支付成功", 0);
}

Json orderCreate(CommandContext &ctx, const Payload &p)
{
    const std::string action = p.text("action");
    if (action == "create")
        return createOrder(ctx, p);
    if (action == "search")
        return searchOrder(ctx, p);
    // This path has no return value, so it relies on reject throwing.
    p.reject("action", " create 或 search");
}

} // namespace

void addUserCommands(CommandTable &table)
{
    table["user.vip"] = {vip, true};
    table["user.order_create"] = {orderCreate, true};
}

} // namespace devservice
