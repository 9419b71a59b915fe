/*
 * Plays the service library inside the test process. The loader hands out a FakeLibrary whose
 * symbol lookups lead to four C functions, and these forward to the single FakeService. One mutex
 * guards the scripted behaviour and the counters, and one condition variable announces both a call
 * arriving at a gate and the gates opening. A test resets the service, scripts it, lets the
 * bridge's threads call in and then reads the counters. A held call blocks its own thread, so the
 * gates must open before that thread can end.
 */
#include "FakeServiceLibrary.h"

#include "platform/DynamicLibrary.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace tavik::test {

namespace {

extern "C" void *fakeServiceNew(const char *name, const char *version)
{
    return FakeService::instance().onNew(name, version);
}
extern "C" char *fakeHandleCommand(void *handle, const char *request)
{
    return FakeService::instance().onHandle(handle, request);
}
extern "C" void fakeStringFree(char *text) { FakeService::instance().onFree(text); }
extern "C" std::uint32_t fakeProtocolVersion() { return FakeService::instance().onVersion(); }

class FakeLibrary final : public platform::DynamicLibrary {
public:
    explicit FakeLibrary(std::set<std::string> missing) : m_missing(std::move(missing)) {}
    void *resolve(const char *name) override
    {
        static const std::map<std::string, void *> exports = {
            {"tavik_service_new", reinterpret_cast<void *>(&fakeServiceNew)},
            {"tavik_service_handle_command_json", reinterpret_cast<void *>(&fakeHandleCommand)},
            {"tavik_string_free", reinterpret_cast<void *>(&fakeStringFree)},
            {"tavik_bridge_protocol_version", reinterpret_cast<void *>(&fakeProtocolVersion)},
        };
        const auto it = exports.find(name);
        // An export marked as missing fails just like an unknown name. The set is this library's
        // own copy, so marking a name later affects later loads only.
        if (it == exports.end() || m_missing.count(name))
            throw std::runtime_error(std::string("fake: undefined symbol: ") + name);
        return it->second;
    }

private:
    std::set<std::string> m_missing;
};

std::string currentThreadName()
{
    // Linux keeps thread names within 16 bytes including the terminator, so 32 leave room.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace

std::string commandOf(const std::string &request)
{
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so it ends
    // as an empty command instead of a throw on the bridge's thread.
    const auto envelope = nlohmann::ordered_json::parse(request, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("command") || !envelope["command"].is_string())
        return {};
    return envelope["command"].get<std::string>();
}

FakeService &FakeService::instance()
{
    // Built on first use, which C++ makes thread-safe; `serviceObject` therefore keeps one address
    // for the whole process.
    static FakeService service;
    return service;
}

FakeService::FakeService()
{
    QFile file(m_dir.filePath(bridge::kServiceLibraryFileName));
    file.open(QIODevice::WriteOnly);
    reset();
}

void FakeService::reset()
{
    std::lock_guard lock(m_mutex);
    m_reply = [](const FakeCall &) { return std::optional<std::string>(R"({"ok":true,"data":{}})"); };
    m_newReturnsNull = false;
    m_missing.clear();
    m_protocolVersion = 1;
    m_gates.clear();
    m_held = 0;
    m_heldLoads.clear();
    m_loads = 0;
    m_newCalls = 0;
    m_clientName.clear();
    m_version.clear();
    m_calls.clear();
    m_freeCalls = 0;
    m_badFrees = 0;
    m_loadedPaths.clear();
    m_changed.notify_all();
    // Strings still out stay counted as live: a test that leaks them fails.
}

void FakeService::setReply(FakeReplyFn reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}
void FakeService::setNewReturnsNull(bool value)
{
    std::lock_guard lock(m_mutex);
    m_newReturnsNull = value;
}
void FakeService::setMissingExport(const std::string &name)
{
    std::lock_guard lock(m_mutex);
    m_missing.insert(name);
}
void FakeService::setProtocolVersion(std::uint32_t version)
{
    std::lock_guard lock(m_mutex);
    m_protocolVersion = version;
}
void FakeService::closeGate(const std::string &command)
{
    std::lock_guard lock(m_mutex);
    m_gates.insert(command);
}
void FakeService::holdLoads(std::set<int> ordinals)
{
    std::lock_guard lock(m_mutex);
    m_heldLoads = std::move(ordinals);
    // The ordinals choose which loads stop; they share one gate name, so `openGates` lets them go
    // together.
    m_gates.insert("<load>");
}

void FakeService::openGates()
{
    std::lock_guard lock(m_mutex);
    m_gates.clear();
    m_changed.notify_all();
}

bool FakeService::waitForHeld(int count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Counts calls over all gates. The condition is tested before sleeping, so calls already held
    // are enough; a timeout gives false.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_held >= count; });
}

// The caller holds `lock`. Waiting releases it, so other threads can still script, count and open
// gates, and it is held again on return. Each waiter checks its own gate name, so the notification
// of another arrival does not let it through.
void FakeService::waitAtGate(std::unique_lock<std::mutex> &lock, const std::string &name)
{
    if (!m_gates.count(name))
        return;
    ++m_held;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_gates.count(name); });
    --m_held;
}

int FakeService::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

int FakeService::newCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_newCalls;
}
std::string FakeService::lastClientName() const
{
    std::lock_guard lock(m_mutex);
    return m_clientName;
}
std::string FakeService::lastVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}
std::vector<FakeCall> FakeService::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}
int FakeService::freeCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_freeCalls;
}
int FakeService::liveStrings() const
{
    std::lock_guard lock(m_mutex);
    return int(m_live.size());
}
int FakeService::badFrees() const
{
    std::lock_guard lock(m_mutex);
    return m_badFrees;
}
QStringList FakeService::loadedPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_loadedPaths;
}

bridge::LibraryLoader FakeService::loader()
{
    return [this](const QString &path) {
        std::unique_lock lock(m_mutex);
        m_loadedPaths << path;
        // The count goes up before the lookup, so ordinals start at 1: with {2, 3} the first load
        // passes and the next two wait.
        if (m_heldLoads.count(++m_loads))
            waitAtGate(lock, "<load>");
        return std::make_shared<FakeLibrary>(m_missing);
    };
}

bridge::ServiceLibrarySource FakeService::source() const
{
    // The loader changes counters through its captured `this`, hence the cast in a const method.
    return bridge::ServiceLibrarySource{m_dir.path(), const_cast<FakeService *>(this)->loader()};
}

void *FakeService::onNew(const char *name, const char *version)
{
    std::unique_lock lock(m_mutex);
    ++m_newCalls;
    m_clientName = name ? name : "";
    m_version = version ? version : "";
    // The call is counted before the wait, so a test sees it while it is held; the null switch is
    // read after it.
    waitAtGate(lock, "<new>");
    return m_newReturnsNull ? nullptr : &serviceObject;
}

char *FakeService::onHandle(void *handle, const char *request)
{
    FakeCall call{currentThreadName(), request ? request : "", {}};
    call.command = commandOf(call.request);
    std::unique_lock lock(m_mutex);
    // Recorded before the gate, so `calls` includes calls still being held.
    m_calls.push_back(call);
    waitAtGate(lock, call.command);
    FakeReplyFn reply = m_reply;
    // The scripted reply runs without the lock: workers can answer in parallel, and a reply may
    // query this object without deadlock. It must cope with parallel calls itself.
    lock.unlock();
    if (handle != &serviceObject)
        return nullptr;
    const std::optional<std::string> text = reply(call);
    if (!text)
        return nullptr;
    // Allocated with malloc to match the free in `onFree`; one byte more than the text for the
    // terminator.
    char *out = static_cast<char *>(std::malloc(text->size() + 1));
    std::memcpy(out, text->c_str(), text->size() + 1);
    lock.lock();
    // Entered before the caller gets the pointer, so its later free finds it.
    m_live.insert(out);
    return out;
}

void FakeService::onFree(char *text)
{
    std::lock_guard lock(m_mutex);
    ++m_freeCalls;
    // Memory is released only for a pointer still listed as live, so a second free is counted
    // instead of damaging the heap.
    if (!m_live.erase(text)) {
        ++m_badFrees; // null, foreign or freed twice
        return;
    }
    std::free(text);
}

std::uint32_t FakeService::onVersion()
{
    std::lock_guard lock(m_mutex);
    return m_protocolVersion;
}

} // namespace tavik::test
