// The four functions of the native service library, plus a few test-only
// extras. Everything else in this library is hidden.
#include "MediaServer.h"
#include "Service.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <shared_mutex>
#include <unordered_set>
#include <vector>

// C linkage keeps the names unmangled so they can be looked up by plain name, and default
// visibility exports them from a library whose other symbols are hidden.
#define TAVIK_EXPORT extern "C" __attribute__((visibility("default")))

using devservice::Service;

namespace {

// Service objects live until the process ends, as the real library's do.
std::shared_mutex g_servicesMutex;
// Entries are added but not removed or deleted, so a pointer found here stays valid after the lock
// is released.
std::vector<Service *> g_services;
std::atomic<int64_t> g_created{0};

std::mutex g_stringsMutex;
std::unordered_set<char *> g_liveStrings;
int64_t g_badFrees = 0;

// Compares addresses without dereferencing the handle, so null or a foreign pointer just yields
// null.
Service *findService(void *handle)
{
    std::shared_lock lock(g_servicesMutex);
    for (Service *s : g_services) {
        if (s == handle)
            return s;
    }
    return nullptr;
}

char *handOut(const std::string &text)
{
    // Must be malloc, because tavik_string_free releases the copy with free.
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    std::lock_guard lock(g_stringsMutex);
    g_liveStrings.insert(copy);
    return copy;
}

} // namespace

TAVIK_EXPORT void *tavik_service_new(const char *client_name, const char *app_version)
{
    try {
        auto service = Service::create(client_name ? client_name : "", app_version ? app_version : "");
        // Gives up the smart pointer's ownership; from here g_services holds the object for the
        // rest of the process.
        Service *raw = service.release();
        std::unique_lock lock(g_servicesMutex);
        g_services.push_back(raw);
        ++g_created;
        return raw;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "devservice: cannot create the service object: %s\n", e.what());
        return nullptr;
    }
}

TAVIK_EXPORT char *tavik_service_handle_command_json(void *handle, const char *request_json)
{
    Service *service = findService(handle);
    if (!service)
        return handOut(devservice::errorReply("服务句柄无效", "handle is not a service object of this library"));
    // findService has already dropped its lock, so a slow command doesn't hold up the creation of
    // other services. An empty reply reaches the caller as a null pointer.
    const std::optional<std::string> reply = service->handle(request_json);
    return reply ? handOut(*reply) : nullptr;
}

TAVIK_EXPORT void tavik_string_free(char *text)
{
    if (!text)
        return;
    {
        std::lock_guard lock(g_stringsMutex);
        // The entry goes before the memory does: once freed, the address could be handed out
        // again, and a late erase would drop the new string's entry. When two threads free the
        // same pointer, only one gets past this test.
        if (g_liveStrings.erase(text) == 0) {
            // Not ours, or freed before: counting it is safer than crashing the test.
            ++g_badFrees;
            return;
        }
    }
    std::free(text);
}

TAVIK_EXPORT uint32_t tavik_bridge_protocol_version(void)
{
    return devservice::kProtocolVersion;
}

// --- test-only extras ---

TAVIK_EXPORT int64_t tavik_devservice_live_strings(void)
{
    std::lock_guard lock(g_stringsMutex);
    return static_cast<int64_t>(g_liveStrings.size());
}

TAVIK_EXPORT int64_t tavik_devservice_bad_frees(void)
{
    std::lock_guard lock(g_stringsMutex);
    return g_badFrees;
}

TAVIK_EXPORT int64_t tavik_devservice_services_created(void)
{
    return g_created.load();
}

// The result isn't in g_liveStrings, so it must not be given to tavik_string_free, which would
// count it as a bad free.
TAVIK_EXPORT const char *tavik_devservice_http_base(void *handle)
{
    Service *service = findService(handle);
    return service ? service->media().base().c_str() : nullptr;
}
