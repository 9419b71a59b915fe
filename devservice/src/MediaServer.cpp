#include "MediaServer.h"

#include "Journal.h"

#include <httplib.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace devservice {

namespace {

std::unique_ptr<MediaServer> g_instance;
std::once_flag g_once;

// The match is case-sensitive: "a.jpg" is a JPEG, while "a.JPG" falls through to the generic
// binary type.
std::string contentType(const std::string &path)
{
    auto ends = [&](const char *ext) {
        const std::string e(ext);
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".jpg") || ends(".jpeg"))
        return "image/jpeg";
    if (ends(".png"))
        return "image/png";
    if (ends(".mp4"))
        return "video/mp4";
    if (ends(".m3u8"))
        return "application/vnd.apple.mpegurl";
    if (ends(".ts"))
        return "video/mp2t";
    return "application/octet-stream";
}

// Only plain relative paths inside the media folder are served.
bool isSafeRelativePath(const std::string &path)
{
    // The empty test must come first, since front() and back() need at least one character.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos
        || path.find('\0') != std::string::npos)
        return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Only a whole part of dots is refused: "a/../b" fails, "a..b" passes. An empty part comes
        // from a double slash, as in "a//b".
        if (part.empty() || part == "." || part == "..")
            return false;
    }
    // getline gives no empty part after a final slash, so "img/a/" gets through the loop and has
    // to be refused here.
    return path.back() != '/';
}

// Each byte becomes two digits, so randomHex(16) returns 32 characters.
std::string randomHex(size_t bytes)
{
    std::random_device device;
    std::string out;
    static const char *digits = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xFF;
        out += digits[v >> 4];
        out += digits[v & 0xF];
    }
    return out;
}

// HTTP header names ignore case, so a client may send the token header in any spelling. Sizes are
// compared first because std::equal reads as many characters of b as a has.
bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

int64_t paramInt(const httplib::Request &req, const char *name, int64_t fallback)
{
    if (!req.has_param(name))
        return fallback;
    try {
        // stoll reads the leading number, so "12ab" gives 12; text without one, or a value beyond
        // 64 bits, throws and yields the fallback.
        return std::stoll(req.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

} // namespace

std::string libraryDirectory()
{
    Dl_info info{};
    // Looking up the address of a function in this library finds the library's own file, whichever
    // program loaded it.
    if (dladdr(reinterpret_cast<void *>(&libraryDirectory), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    // realpath follows symbolic links and allocates its result, which must be freed; when it fails
    // the unresolved name is used and free() gets a null pointer, which is allowed.
    char *resolved = realpath(info.dli_fname, nullptr);
    std::string path = resolved ? resolved : info.dli_fname;
    std::free(resolved);
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

MediaServer &MediaServer::instance()
{
    // If the constructor throws, the flag stays unset and the next call tries again.
    std::call_once(g_once, [] { g_instance.reset(new MediaServer()); });
    return *g_instance;
}

MediaServer::MediaServer() : m_server(std::make_unique<httplib::Server>())
{
    const char *dir = std::getenv("TAVIK_DEVSERVICE_MEDIA");
    // An empty variable counts as unset.
    m_mediaDir = (dir && *dir) ? dir : libraryDirectory() + "/devservice-media";
    m_token = randomHex(16);
    // A stalled request keeps its worker for the whole wait, so up to 16 can be held before
    // further ones queue.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    m_server->set_keep_alive_timeout(5);
    m_server->set_write_timeout(2);
    routes();
    // Handlers read the folder and token without a lock, so both must be final before this starts
    // the thread. The port is known only once the bind has succeeded, hence the base address comes
    // after it.
    m_port = listenOnLoopback(*m_server, m_thread, "media server");
    m_base = "http://127.0.0.1:" + std::to_string(m_port);
}

MediaServer::~MediaServer() { stopListening(*m_server, m_thread, m_stop); }

Json MediaServer::mediaHeaders() const
{
    return Json{{"Referer", kReferer}, {kTokenHeader, m_token}};
}

void MediaServer::setJournal(std::shared_ptr<Journal> journal)
{
    std::lock_guard lock(m_journalMutex);
    m_journal = std::move(journal);
}

// Returns a shared copy, so a caller can finish writing even if setJournal() swaps the journal
// meanwhile.
std::shared_ptr<Journal> MediaServer::journal()
{
    std::lock_guard lock(m_journalMutex);
    return m_journal;
}

// Waits are capped at two minutes: stall_ms=600000 still ends after 120000 ms.
bool MediaServer::pause(int64_t ms) { return m_stop.pause(ms, 120000); }

// Reads a file whole on first use and keeps it, so later changes on disk are not seen. The lock is
// held while reading, which makes simultaneous first requests load it once. The shared pointer
// keeps the bytes alive while a response streams them.
std::shared_ptr<const std::string> MediaServer::file(const std::string &relative)
{
    std::lock_guard lock(m_filesMutex);
    if (const auto it = m_files.find(relative); it != m_files.end())
        return it->second;
    std::ifstream in(m_mediaDir + "/" + relative, std::ios::binary);
    if (!in)
        return nullptr; // not cached: the media may still be generated later
    std::stringstream data;
    data << in.rdbuf();
    auto content = std::make_shared<const std::string>(data.str());
    m_files.emplace(relative, content);
    return content;
}

void MediaServer::routes()
{
    m_server->Get("/health", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("ok", "text/plain");
    });

    auto serve = [this](const httplib::Request &req, httplib::Response &res, bool protectedMedia) {
        // Drops the leading slash: "/img/a.jpg" becomes "img/a.jpg", so the route prefix is also a
        // subfolder of the media folder.
        const std::string relative = req.path.substr(1);
        if (protectedMedia) {
            // A prefix test: a Referer for a page below the address passes too.
            const bool refererOk = req.get_header_value("Referer").rfind(kReferer, 0) == 0;
            const bool tokenOk = req.get_header_value(kTokenHeader) == m_token;
            if (!refererOk || !tokenOk) {
                res.status = 403;
                res.set_content("forbidden: media needs the Referer and X-Tavik-Token headers of video.play\n",
                    "text/plain");
                return;
            }
            // fail=503 answers with that status; values outside 400 to 599 are ignored and the
            // file is served.
            if (const int64_t fail = paramInt(req, "fail", 0); fail >= 400 && fail <= 599) {
                res.status = static_cast<int>(fail);
                res.set_content("failure requested by the address\n", "text/plain");
                return;
            }
        }
        const auto content = isSafeRelativePath(relative) ? file(relative) : nullptr;
        if (!content) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        const int64_t stallMs = protectedMedia ? paramInt(req, "stall_ms", 0) : 0;
        // -1 means off because 0 is a real position: stall_after=0 waits before the first body
        // byte.
        const int64_t stallAfter = protectedMedia ? paramInt(req, "stall_after", -1) : -1;
        const int64_t cutAfter = protectedMedia ? paramInt(req, "cut_after", -1) : -1;
        // Without a position the wait comes before the status and headers are sent, so the client
        // sees a slow answer rather than a stalled body.
        if (stallMs > 0 && stallAfter < 0 && !pause(stallMs)) {
            res.status = 503;
            return;
        }
        if (req.ranges.size() == 1) {
            // One satisfiable range: httplib sends the slice; an unsatisfiable one is a real 416.
            const auto [first, last] = req.ranges.front();
            const auto size = static_cast<ssize_t>(content->size());
            // httplib marks an absent bound with -1. For 1000 bytes, "bytes=1000-" starts past the
            // end and gets 416, while "bytes=-500" arrives as first -1, last 500 and is served.
            const bool satisfiable = first >= 0 ? first < size : last > 0;
            if (!satisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
        }
        res.set_header("Accept-Ranges", "bytes");
        res.set_header("Cache-Control", protectedMedia ? "private, no-store" : "public, max-age=3600");
        // The provider is called once per chunk, so the flag lives outside it and limits the stall
        // to one per response.
        auto stalled = std::make_shared<bool>(false);
        res.set_content_provider(content->size(), contentType(relative),
            [this, content, stallMs, stallAfter, cutAfter, stalled](size_t offset, size_t length,
                httplib::DataSink &sink) {
                // Chunks are trimmed to end exactly at a stall or cut position. With
                // stall_after=100000 in a 200000-byte file, the calls send 65536 and 34464 bytes,
                // then the third waits before sending more.
                size_t chunk = std::min<size_t>(length, 64 * 1024);
                if (cutAfter >= 0) {
                    if (offset >= static_cast<size_t>(cutAfter))
                        return false; // drops the connection mid-body
                    chunk = std::min<size_t>(chunk, static_cast<size_t>(cutAfter) - offset);
                }
                if (stallAfter >= 0 && !*stalled) {
                    if (offset >= static_cast<size_t>(stallAfter)) {
                        *stalled = true;
                        if (!pause(stallMs))
                            return false;
                    } else {
                        chunk = std::min<size_t>(chunk, static_cast<size_t>(stallAfter) - offset);
                    }
                }
                sink.write(content->data() + offset, chunk);
                return true;
            });
    };
    m_server->Get(R"(/img/.+)", [serve](const httplib::Request &req, httplib::Response &res) {
        serve(req, res, false);
    });
    m_server->Get(R"(/media/.+)", [serve](const httplib::Request &req, httplib::Response &res) {
        serve(req, res, true);
    });

    m_server->set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        const auto j = journal();
        if (!j)
            return;
        // Keyed by name, so of a header sent twice only the last value is kept.
        Json headers = Json::object();
        for (const auto &[name, value] : req.headers) {
            // httplib adds these entries itself; the client did not send them.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            // The token is a credential: the journal only says whether it matched.
            if (equalsIgnoringCase(name, kTokenHeader))
                headers[name] = value == m_token ? "<valid>" : "<invalid>";
            else
                headers[name] = value;
        }
        j->write(Json{{"t_ms", nowMs()}, {"http", req.method + " " + req.path}, {"status", res.status},
            {"headers", std::move(headers)}});
    });
}

} // namespace devservice
