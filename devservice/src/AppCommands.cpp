// app.*: announcements, the update source and the host configuration.
#include "Commands.h"
#include "MediaServer.h"
#include "UpdateServer.h"

#include <cstdlib>

namespace devservice {

namespace {

Json getAffiche(CommandContext &ctx, const Payload &)
{
    // The list goes out as the catalogue holds it; at() throws if app.json lacks "announcements".
    return Json{{"code", 0}, {"data", Json{{"list", ctx.catalog.app.at("announcements")}}}};
}

Json getUpdate(CommandContext &ctx, const Payload &)
{
    // Works on a copy: the catalogue is shared read-only, so the address filled in below belongs
    // to this reply alone.
    Json update = ctx.catalog.app.at("update");
    // The feed lives on the update server, which speaks HTTPS; without its
    // certificate the address stays on the plain media server, where the
    // check fails quietly.
    const std::string feedUrl = update.value("update_feed_url", std::string());
    const std::string marker = "${UPDATE_BASE}";
    // Only the first marker is replaced and the text around it is kept: "${UPDATE_BASE}/feed"
    // becomes the base followed by "/feed". An address without the marker goes out unchanged.
    if (const auto at = feedUrl.find(marker); at != std::string::npos) {
        const UpdateServer *server = UpdateServer::instance(ctx.catalog.app.value("update_release", Json::object()));
        const std::string base = server ? server->base()
                                        : "https://127.0.0.1:" + std::to_string(MediaServer::instance().port());
        update["update_feed_url"] = feedUrl.substr(0, at) + base + feedUrl.substr(at + marker.size());
    }
    // Applied last, so a non-empty variable wins over the catalogue and the marker. An empty one
    // counts as unset.
    if (const char *feed = std::getenv("TAVIK_DEVSERVICE_UPDATE_FEED"); feed && *feed)
        update["update_feed_url"] = feed;
    return Json{{"code", 0}, {"data", std::move(update)}};
}

Json getHostConfig(CommandContext &ctx, const Payload &)
{
    return ctx.state.hostConfig;
}

bool isProxyAddress(const std::string &url)
{
    for (const char *scheme : {"http://", "https://", "socks5://", "socks5h://"}) {
        const std::string s(scheme);
        if (url.rfind(s, 0) == 0) {
            std::string rest = url.substr(s.size());
            // Searches from the right, so a password that itself contains '@' is cut off whole.
            if (const auto at = rest.rfind('@'); at != std::string::npos)
                rest = rest.substr(at + 1);
            const auto end = rest.find_first_of(":/");
            return !rest.empty() && end != 0 && rest.find(' ') == std::string::npos;
        }
    }
    return false;
}

// Checks everything before it writes, so a refused request leaves the old configuration in place.
// A disabled proxy may carry any address: it is stored for later, while effective_url stays empty.
Json updateHostConfig(CommandContext &ctx, const Payload &p)
{
    const Json *proxy = p.member("network_proxy");
    if (!proxy || !proxy->is_object())
        p.reject("network_proxy", "对象");
    const Payload fields(ctx.command + " network_proxy", *proxy);
    const bool enabled = fields.flag("enabled");
    const std::string url = trim(fields.text("url"));
    if (enabled && !isProxyAddress(url))
        // The address may hold credentials: it stays out of the error text.
        throw CommandError("代理地址格式不正确", ctx.command + ": expected http://, https:// or socks5:// with a host");
    ctx.state.hostConfig["network_proxy"] = Json{{"enabled", enabled}, {"url", url},
        {"effective_url", enabled ? url : std::string()}};
    return Json{{"status", "ok"}, {"config", ctx.state.hostConfig}};
}

} // namespace

void addAppCommands(CommandTable &table)
{
    // The flag is false for the two handlers that read only the catalogue and true for the two
    // that touch ctx.state.
    table["app.get_affiche"] = {getAffiche, false};
    table["app.get_update"] = {getUpdate, false};
    table["app.get_host_config"] = {getHostConfig, true};
    table["app.update_host_config"] = {updateHostConfig, true};
}

} // namespace devservice
