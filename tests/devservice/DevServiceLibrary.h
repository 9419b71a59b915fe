#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// The stand-in service library opened with dlopen from the build's bin folder,
// with helpers that build well-formed envelopes the way the bridge does.
class DevServiceLibrary {
public:
    using Json = nlohmann::ordered_json;

    DevServiceLibrary();
    bool loaded() const { return m_handle != nullptr; }
    const std::string &error() const { return m_error; }
    static std::string path();

    void *newService(const char *client = "tavik-ostrel", const char *version = "0.1.0") const;
    // The reply text (empty optional-like: ok=false when the library returned null).
    struct Raw {
        bool null = false;
        std::string text;
    };
    Raw callRaw(void *service, const char *request) const;
    // Sends a well-formed envelope and parses the reply.
    Json call(void *service, const std::string &command, const Json &payload = Json::object()) const;
    std::string envelope(const std::string &command, const Json &payload) const;

    uint32_t protocolVersion() const { return m_version(); }
    int64_t liveStrings() const { return m_live(); }
    int64_t badFrees() const { return m_badFrees(); }
    int64_t servicesCreated() const { return m_created(); }
    std::string httpBase(void *service) const;

    void *(*m_new)(const char *, const char *) = nullptr;
    char *(*m_handle_command)(void *, const char *) = nullptr;
    void (*m_free)(char *) = nullptr;
    uint32_t (*m_version)() = nullptr;
    int64_t (*m_live)() = nullptr;
    int64_t (*m_badFrees)() = nullptr;
    int64_t (*m_created)() = nullptr;
    const char *(*m_httpBase)(void *) = nullptr;

private:
    void *m_handle = nullptr;
    std::string m_error;
    mutable int64_t m_counter = 0;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();

private:
    std::string m_name;
};
