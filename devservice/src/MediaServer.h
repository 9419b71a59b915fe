#pragma once

#include "Json.h"
#include "Loopback.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace devservice {

class Journal;

// The loopback HTTP server of the stand-in: pictures under /img/ (public) and
// media under /media/ (only with the Referer and token headers that
// "video.play" hands out). One per process, started by the first service object.
class MediaServer {
public:
    static constexpr const char *kTokenHeader = "X-Tavik-Token";
    static constexpr const char *kReferer = "https://www.tavik.test/";

    // Starts the server on first use. Throws std::runtime_error when it cannot bind.
    static MediaServer &instance();
    ~MediaServer();

    const std::string &base() const { return m_base; }
    int port() const { return m_port; }
    const std::string &mediaDir() const { return m_mediaDir; }
    const std::string &token() const { return m_token; }
    // The headers the media addresses need, as sent in "video.play".
    Json mediaHeaders() const;
    void setJournal(std::shared_ptr<Journal> journal);
    // Where HTTP lines go (the update server's too); null when no journal.
    std::shared_ptr<Journal> journal();

    MediaServer(const MediaServer &) = delete;
    MediaServer &operator=(const MediaServer &) = delete;

private:
    MediaServer();
    void routes();
    std::shared_ptr<const std::string> file(const std::string &relative);
    // Sleeps up to ms; returns false when the server is stopping.
    bool pause(int64_t ms);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::string m_base;
    std::string m_mediaDir;
    std::string m_token;
    int m_port = 0;

    std::mutex m_filesMutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_files;

    std::mutex m_journalMutex;
    std::shared_ptr<Journal> m_journal;

    StopSignal m_stop;
};

// Folder of libostrel_bridge.so itself (not of the program that loaded it).
std::string libraryDirectory();

} // namespace devservice
