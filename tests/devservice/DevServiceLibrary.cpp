/*
 * Opens the bridge library at run time and wraps its C functions for the tests. The constructor
 * resolves the symbols, and the calls go through those pointers, so loaded() must be true before a
 * service is made. call() wraps a command in an envelope, sends it through callRaw() and parses
 * the answer. ScopedEnv sets an environment variable and removes it when it is destroyed.
 */
#include "DevServiceLibrary.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>

std::string DevServiceLibrary::path()
{
    // An empty variable counts as unset, so the folder fixed at build time is used.
    const char *bin = std::getenv("TAVIK_BIN_DIR");
    return std::string(bin && *bin ? bin : TAVIK_BUILD_BIN_DIR) + "/libostrel_bridge.so";
}

DevServiceLibrary::DevServiceLibrary()
{
    m_handle = dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = dlerror();
        return;
    }
    // Collects the missing names instead of stopping at the first, so one run reports them all.
    auto bind = [this](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m_handle, name));
        if (!fn)
            m_error += std::string("missing ") + name + "; ";
    };
    bind(m_new, "tavik_service_new");
    bind(m_handle_command, "tavik_service_handle_command_json");
    bind(m_free, "tavik_string_free");
    bind(m_version, "tavik_bridge_protocol_version");
    bind(m_live, "tavik_devservice_live_strings");
    bind(m_badFrees, "tavik_devservice_bad_frees");
    bind(m_created, "tavik_devservice_services_created");
    bind(m_httpBase, "tavik_devservice_http_base");
    // One missing symbol is enough to make loaded() false.
    if (!m_error.empty())
        m_handle = nullptr;
}

void *DevServiceLibrary::newService(const char *client, const char *version) const
{
    return m_new(client, version);
}

DevServiceLibrary::Raw DevServiceLibrary::callRaw(void *service, const char *request) const
{
    char *reply = m_handle_command(service, request);
    Raw out;
    if (!reply) {
        out.null = true;
        return out;
    }
    out.text = reply;
    // The text is copied first, then the reply goes back to the library that allocated it.
    m_free(reply);
    return out;
}

std::string DevServiceLibrary::envelope(const std::string &command, const Json &payload) const
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    Json env = Json::object();
    // The counter keeps ids apart when two requests fall in the same millisecond.
    env["request_id"] = "tavik-catalog-" + std::to_string(ms) + "-" + std::to_string(++m_counter);
    env["command"] = command;
    env["payload"] = payload;
    env["protocol_version"] = m_version();
    return env.dump();
}

DevServiceLibrary::Json DevServiceLibrary::call(void *service, const std::string &command, const Json &payload) const
{
    const Raw raw = callRaw(service, envelope(command, payload).c_str());
    // A null reply becomes a null Json; text that is not JSON makes parse() throw.
    if (raw.null)
        return Json();
    return Json::parse(raw.text);
}

std::string DevServiceLibrary::httpBase(void *service) const
{
    const char *base = m_httpBase(service);
    return base ? base : "";
}

ScopedEnv::ScopedEnv(const char *name, const std::string &value) : m_name(name)
{
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    unsetenv(m_name.c_str());
}
