#pragma once

#include "bridge/ServiceLibrary.h"

#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik::test {

// A service library made of plain functions inside the test, with counters
// and scripted replies. One per process (the functions are C functions);
// `reset` between tests.
struct FakeCall {
    std::string thread;  // the calling thread's OS name
    std::string request; // the envelope as received
    std::string command;
};

// A reply: a text, or none for a null pointer.
using FakeReplyFn = std::function<std::optional<std::string>(const FakeCall &call)>;

class FakeService {
public:
    static FakeService &instance();

    void reset();

    // Behaviour.
    void setReply(FakeReplyFn reply);
    void setNewReturnsNull(bool value);
    void setMissingExport(const std::string &name);
    void setProtocolVersion(std::uint32_t version);
    // Calls of these commands (or of tavik_service_new, as "<new>") wait
    // until the gate is opened.
    void closeGate(const std::string &command);
    void openGates();
    // Loads with these ordinals (1 = the first load after reset) wait at the
    // gate "<load>" until the gates open.
    void holdLoads(std::set<int> ordinals);
    // Waits (really, briefly) until `count` calls are held at a gate.
    bool waitForHeld(int count, int timeoutMs = 5000);
    int heldCount() const;

    // Observations.
    int newCalls() const;
    std::string lastClientName() const;
    std::string lastVersion() const;
    std::vector<FakeCall> calls() const;
    int freeCalls() const;
    int liveStrings() const;
    int badFrees() const;
    QStringList loadedPaths() const;

    // The loader to put into ServiceLibrarySource, and a folder holding a
    // (dummy) library file for it to be found.
    bridge::LibraryLoader loader();
    bridge::ServiceLibrarySource source() const;

    // The exported functions' bodies.
    void *onNew(const char *name, const char *version);
    char *onHandle(void *handle, const char *request);
    void onFree(char *text);
    std::uint32_t onVersion();

    int serviceObject = 0; // what tavik_service_new hands out

private:
    FakeService();
    void waitAtGate(std::unique_lock<std::mutex> &lock, const std::string &name);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    FakeReplyFn m_reply;
    bool m_newReturnsNull = false;
    std::set<std::string> m_missing;
    std::uint32_t m_protocolVersion = 1;
    std::set<std::string> m_gates;
    int m_held = 0;
    std::set<int> m_heldLoads;
    int m_loads = 0;
    int m_newCalls = 0;
    std::string m_clientName, m_version;
    std::vector<FakeCall> m_calls;
    std::set<char *> m_live;
    int m_freeCalls = 0;
    int m_badFrees = 0;
    QStringList m_loadedPaths;
    QTemporaryDir m_dir;
};

// The command of an envelope, or empty.
std::string commandOf(const std::string &request);

} // namespace tavik::test
