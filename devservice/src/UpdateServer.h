#pragma once

#include "Json.h"
#include "Loopback.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace devservice {

// The loopback HTTPS server of the update feed and its installer, with the
// certificate made at build time in devservice-tls/ beside the library (the
// program trusts its CA only when TAVIK_UPDATE_CA_FILE names it). One per
// process, started by the first "app.get_update".
class UpdateServer {
public:
    // Null when the certificate is missing or the server cannot start; the
    // update check then fails quietly, as it would against a dead feed.
    static UpdateServer *instance(const Json &release);
    ~UpdateServer();

    // "https://127.0.0.1:<port>".
    const std::string &base() const { return m_base; }

    UpdateServer(const UpdateServer &) = delete;
    UpdateServer &operator=(const UpdateServer &) = delete;

private:
    UpdateServer(const std::string &certFile, const std::string &keyFile, const Json &release);
    void routes(const Json &release);
    bool pause(int64_t ms);

    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    std::string m_base;
    std::string m_feed;
    std::string m_installerName;
    size_t m_installerSize = 0;
    int64_t m_pauseMs = 0;

    StopSignal m_stop;
};

} // namespace devservice
