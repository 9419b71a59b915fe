#pragma once

#include "Catalog.h"
#include "ServiceState.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace devservice {

class Journal;
class MediaServer;
class Scenario;

inline constexpr uint32_t kProtocolVersion = 1;

// One service object of the stand-in: the demo catalogue (shared), the state of
// this object's viewer and flows, and the test steering read from the
// environment when it was made. Called from up to three threads at once.
class Service {
public:
    // Reads TAVIK_DEVSERVICE_* and starts the media server on first use.
    // Throws std::runtime_error with the reason when it cannot be made.
    static std::unique_ptr<Service> create(const std::string &clientName, const std::string &appVersion);
    ~Service();

    // The reply text for one request envelope; none for a scripted null reply.
    // A scripted crash throws.
    std::optional<std::string> handle(const char *request);

    MediaServer &media() const { return m_media; }

private:
    Service(std::shared_ptr<const Catalog> catalog, MediaServer &media);
    std::string dispatch(const std::string &command, const Json &payload);

    std::shared_ptr<const Catalog> m_catalog;
    MediaServer &m_media;
    std::string m_clientName;
    std::string m_appVersion;
    std::unique_ptr<Scenario> m_scenario;
    std::shared_ptr<Journal> m_journal;
    std::mutex m_stateMutex;
    ServiceState m_state;
};

// Reply texts in the service's form.
std::string okReply(const Json &data);
std::string errorReply(const std::string &message, const std::string &detail);

} // namespace devservice
