#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace devservice {

// What the stand-in's servers share: waits inside their handlers that end
// early when the server stops, and listening on 127.0.0.1 on a thread.
class StopSignal {
public:
    // Sleeps up to `ms` (at most `capMs`); false when the server is stopping.
    bool pause(int64_t ms, int64_t capMs);
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_stopping = false;
};

// Binds `server` (its routes set) to a port of 127.0.0.1 the system chooses
// and listens on `thread`; the port. Throws std::runtime_error naming `what`
// when it cannot bind.
int listenOnLoopback(httplib::Server &server, std::thread &thread, const char *what);
// Ends every pause, stops the server and joins its thread.
void stopListening(httplib::Server &server, std::thread &thread, StopSignal &signal);

} // namespace devservice
