#pragma once

#include "JsonReaders.h"

#include <QObject>
#include <QString>

// The service's host configuration and its network proxy.
namespace tavik {

struct ProxyConfig {
    Q_GADGET
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString effectiveUrl MEMBER effectiveUrl FINAL)
public:
    bool enabled = false;
    QString url;          // the address the viewer entered
    QString effectiveUrl; // the address the service actually uses

    bool operator==(const ProxyConfig &) const = default;
};

struct HostConfig {
    Q_GADGET
    Q_PROPERTY(QString apiHost MEMBER apiHost FINAL)
    Q_PROPERTY(QString language MEMBER language FINAL)
    Q_PROPERTY(QString theme MEMBER theme FINAL)
    Q_PROPERTY(bool autoUpdate MEMBER autoUpdate FINAL)
    Q_PROPERTY(tavik::ProxyConfig networkProxy MEMBER networkProxy FINAL)
public:
    QString apiHost;
    QString language = QStringLiteral("zh-CN");
    QString theme = QStringLiteral("system");
    bool autoUpdate = true;
    ProxyConfig networkProxy;

    bool operator==(const HostConfig &) const = default;
};

// The default configuration: no API host, "zh-CN", "system", automatic
// update on, proxy off.
const HostConfig &defaultHostConfig();

HostConfig readHostConfig(const Json &object);
ProxyConfig readProxyConfig(const Json &object);

// What is sent as "network_proxy": {"enabled": flag, "url": trimmed URL}.
Json proxyConfigToJson(const ProxyConfig &proxy);

} // namespace tavik
