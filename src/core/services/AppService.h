#pragma once

#include "models/Announcement.h"
#include "models/HostConfig.h"
#include "services/CommandTransport.h"

#include <QList>

namespace tavik {

// Announcements, the update source and the service's host configuration.
// Holds no state.
class AppService {
public:
    explicit AppService(CommandTransport transport = defaultCommandTransport());

    // Made on first use, never destroyed.
    static AppService &instance();

    // Announcements with a title or a content, in reply order.
    QCoro::Task<QList<Announcement>> fetchAnnouncements();
    // The reply object itself; an empty object for any other reply.
    QCoro::Task<Json> fetchUpdateConfig();
    // The default configuration when the reply is not an object.
    QCoro::Task<HostConfig> fetchHostConfig();
    // Writes the proxy back; the configuration the service answers with.
    QCoro::Task<HostConfig> saveProxyConfig(ProxyConfig proxy);

private:
    CommandTransport m_transport;
};

} // namespace tavik
