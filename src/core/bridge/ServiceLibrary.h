#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavik::platform {
class DynamicLibrary;
}

namespace tavik::bridge {

// The native service library, looked for beside the executable only.
inline const QString kServiceLibraryFileName = QStringLiteral("libostrel_bridge.so");
// The name the program gives itself when it creates the service object.
inline constexpr char kServiceClientName[] = "tavik-ostrel";

using LibraryLoader = std::function<std::shared_ptr<platform::DynamicLibrary>(const QString &path)>;

// Where the library comes from. Production uses the defaults; tests point
// the folder elsewhere or hand in a library of their own.
struct ServiceLibrarySource {
    QString directory;    // empty: the folder of the running executable
    LibraryLoader loader; // empty: the platform loader
};

// The full path of the library, or AppError "未找到 <file>" (detail: the
// path looked for) when it is not there.
QString locateServiceLibrary(const QString &directory = {});

// The four exports of a loaded library. Each is looked up by name on its
// first use and then kept; a missing one raises the loader's error then.
class ServiceBindings {
public:
    using NewFn = void *(*)(const char *clientName, const char *appVersion);
    using HandleCommandFn = char *(*)(void *service, const char *request);
    using StringFreeFn = void (*)(char *text);
    using ProtocolVersionFn = std::uint32_t (*)();

    ServiceBindings() = default;
    explicit ServiceBindings(std::shared_ptr<platform::DynamicLibrary> library);

    NewFn serviceNew();
    HandleCommandFn handleCommandJson();
    StringFreeFn stringFree();
    ProtocolVersionFn protocolVersion();

private:
    template <class Fn>
    Fn entry(Fn &slot, const char *name);

    std::shared_ptr<platform::DynamicLibrary> m_library;
    NewFn m_new = nullptr;
    HandleCommandFn m_handle = nullptr;
    StringFreeFn m_free = nullptr;
    ProtocolVersionFn m_version = nullptr;
};

// One worker's view of the process's service object. Owned by one thread;
// only `handleAddress()` crosses threads.
struct NativeService {
    std::shared_ptr<platform::DynamicLibrary> library;
    ServiceBindings bindings;
    void *handle = nullptr;
    std::int64_t requestCounter = 0;

    std::int64_t handleAddress() const { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle)); }
    // Read anew for every request.
    std::uint32_t protocolVersion() { return bindings.protocolVersion()(); }
    char *handleCommandJson(const char *request) { return bindings.handleCommandJson()(handle, request); }
    void freeString(char *text) { bindings.stringFree()(text); }
};

// Loads the library and creates a new service object with the client name
// and `version` (trimmed, "0.0.0" when blank).
NativeService createNativeService(const QString &version, const ServiceLibrarySource &source = {});

// Loads the library and wraps the service object at `address` without
// calling the library; address 0 fails.
NativeService attachNativeService(std::int64_t address, const ServiceLibrarySource &source = {});

} // namespace tavik::bridge
