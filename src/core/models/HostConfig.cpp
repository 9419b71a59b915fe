/*
 * Reads the service's host configuration with its nested proxy, and writes the proxy back as JSON.
 * Missing, null or blank texts fall back to the same defaults that HostConfig declares.
 */
#include "HostConfig.h"

namespace tavik {

const HostConfig &defaultHostConfig()
{
    static const HostConfig config;
    return config;
}

ProxyConfig readProxyConfig(const Json &o)
{
    ProxyConfig p;
    p.enabled = readBool(jsonMember(o, "enabled"));
    p.url = readText(jsonMember(o, "url"));
    p.effectiveUrl = readText(jsonMember(o, "effective_url"));
    return p;
}

HostConfig readHostConfig(const Json &c)
{
    HostConfig h;
    h.apiHost = readText(jsonMember(c, "api_host"));
    h.language = readText(jsonMember(c, "language"), QStringLiteral("zh-CN"));
    h.theme = readText(jsonMember(c, "theme"), QStringLiteral("system"));
    // A missing member keeps automatic update on; a null one reads as false.
    h.autoUpdate = c.is_object() && c.contains("auto_update") ? readBool(jsonMember(c, "auto_update")) : true;
    const Json &proxy = jsonMember(c, "network_proxy");
    // Anything but an object leaves the default proxy in place: off, with empty addresses.
    if (proxy.is_object())
        h.networkProxy = readProxyConfig(proxy);
    return h;
}

Json proxyConfigToJson(const ProxyConfig &proxy)
{
    // effectiveUrl is left out, because it is the service's own result and not something the
    // viewer entered.
    Json out = Json::object();
    out["enabled"] = proxy.enabled;
    out["url"] = trimText(proxy.url).toStdString();
    return out;
}

} // namespace tavik
