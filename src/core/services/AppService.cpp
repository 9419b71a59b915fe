/*
 * Sends the application-level commands and turns their JSON replies into models. Each fetch or
 * save sends one command through the transport, awaits the reply and reads it, falling back to an
 * empty or default value where an object was expected. The transport is used only before the first
 * suspension, and a failure while awaiting passes to the caller.
 */
#include "services/AppService.h"

namespace tavik {

AppService::AppService(CommandTransport transport)
    : m_transport(std::move(transport))
{
}

AppService &AppService::instance()
{
    static AppService *service = new AppService();
    return *service;
}

QCoro::Task<QList<Announcement>> AppService::fetchAnnouncements()
{
    auto sent = sendForJson(m_transport, QStringLiteral("app.get_affiche"), Json::object());
    const Json reply = co_await sent;
    // A title of nothing but white space counts as missing, whereas the content is tested
    // untrimmed.
    co_return readObjectItems<Announcement>(reply, parseAnnouncement, [](const Announcement &a) {
        return !trimText(a.title).isEmpty() || !a.content.isEmpty();
    });
}

QCoro::Task<Json> AppService::fetchUpdateConfig()
{
    auto sent = sendForJson(m_transport, QStringLiteral("app.get_update"), Json::object());
    Json reply = co_await sent;
    co_return reply.is_object() ? std::move(reply) : Json::object();
}

QCoro::Task<HostConfig> AppService::fetchHostConfig()
{
    auto sent = sendForJson(m_transport, QStringLiteral("app.get_host_config"), Json::object());
    const Json reply = co_await sent;
    co_return reply.is_object() ? readHostConfig(reply) : defaultHostConfig();
}

QCoro::Task<HostConfig> AppService::saveProxyConfig(ProxyConfig proxy)
{
    Json payload = Json::object();
    payload["network_proxy"] = proxyConfigToJson(proxy);
    auto sent = sendForJson(m_transport, QStringLiteral("app.update_host_config"), std::move(payload));
    const Json reply = co_await sent;
    if (!reply.is_object())
        co_return defaultHostConfig();
    // The configuration may come wrapped in "config" or as the reply itself; both forms are
    // accepted.
    const Json &config = jsonMember(reply, "config");
    co_return readHostConfig(config.is_object() ? config : reply);
}

} // namespace tavik
