#include "Loopback.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace devservice {

bool StopSignal::pause(int64_t ms, int64_t capMs)
{
    std::unique_lock lock(m_mutex);
    return !m_condition.wait_for(lock, std::chrono::milliseconds(std::clamp<int64_t>(ms, 0, capMs)),
        [this] { return m_stopping; });
}

void StopSignal::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_condition.notify_all();
}

int listenOnLoopback(httplib::Server &server, std::thread &thread, const char *what)
{
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error(std::string("cannot bind the ") + what + " to 127.0.0.1");
    thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that is already listening; a server stopped
    // earlier would stay blocked in accept() and hang the process at exit.
    for (int i = 0; i < 2000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void stopListening(httplib::Server &server, std::thread &thread, StopSignal &signal)
{
    signal.stop();
    server.stop();
    if (thread.joinable())
        thread.join();
}

} // namespace devservice
