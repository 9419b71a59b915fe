/*
 * Serves an update feed and a generated installer over HTTPS from one process-wide object. The
 * first call to instance builds it: the constructor checks the certificate, routes fixes the
 * installer's size and composes the feed, and only then does listening start. The digest in the
 * feed and the bytes sent later both come from installerPiece, so they agree as long as both use
 * the same size.
 */
#include "UpdateServer.h"

#include "Journal.h"
#include "MediaServer.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devservice {

namespace {

std::unique_ptr<UpdateServer> g_instance;
std::once_flag g_once;

bool readable(const std::string &path)
{
    return std::ifstream(path).good();
}

// The installer's bytes from `offset` on: an "MZ" header and a fixed
// pattern, the same every run, so its digest in the feed is stable. Made
// piece by piece as they are sent: the installer is megabytes that most runs
// never ask for.
std::string installerPiece(size_t offset, size_t length)
{
    // Each byte depends only on its absolute position, so the content is the same however it is
    // cut into pieces. For example, position 2 gives 262 & 0xFF = 6, and position 2048 gives
    // 268289 & 0xFF = 1. The shifted term changes the pattern every 2048 bytes, where the product
    // alone would repeat every 256.
    std::string bytes(length, '\0');
    for (size_t k = 0; k < length; ++k) {
        const size_t i = offset + k;
        bytes[k] = i == 0 ? 'M' : i == 1 ? 'Z' : static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    }
    return bytes;
}

constexpr size_t kPieceBytes = 65536;

std::string installerSha512Base64(size_t size)
{
    QCryptographicHash hash(QCryptographicHash::Sha512);
    // Hashing by pieces keeps at most 64 KiB in memory; the last piece is cut to what remains. A
    // size of 1048576 takes 16 rounds.
    for (size_t offset = 0; offset < size; offset += kPieceBytes) {
        const std::string piece = installerPiece(offset, std::min(kPieceBytes, size - offset));
        hash.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
    }
    return hash.result().toBase64().toStdString();
}

// A YAML block scalar of `text`, each line indented by two blanks.
std::string yamlBlock(const std::string &text)
{
    // The "|-" form drops the final line break from the value, and empty text leaves just this
    // header.
    std::string out = "|-\n";
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        out += "  " + line + "\n";
    return out;
}

std::string feedYaml(const Json &release, const std::string &name, size_t installerSize)
{
    const std::string version = release.value("version", std::string("0.0.0"));
    std::string yaml = "version: " + version + "\n";
    yaml += "releaseDate: '" + release.value("release_date", std::string()) + "'\n";
    yaml += "releaseNotes: " + yamlBlock(release.value("release_notes", std::string()));
    yaml += "files:\n";
    yaml += "  - url: " + name + "\n";
    yaml += "    size: " + std::to_string(installerSize) + "\n";
    yaml += "    sha512: " + installerSha512Base64(installerSize) + "\n";
    yaml += "path: " + name + "\n";
    return yaml;
}

} // namespace

UpdateServer *UpdateServer::instance(const Json &release)
{
    // Only the first call's release counts. A missing certificate or a caught exception also uses
    // up the once flag, so later calls return null without another attempt.
    std::call_once(g_once, [&release] {
        const std::string dir = libraryDirectory() + "/devservice-tls";
        const std::string cert = dir + "/server.pem";
        const std::string key = dir + "/server.key";
        if (!readable(cert) || !readable(key))
            return;
        try {
            // The constructor is private, so std::make_unique could not call it.
            g_instance.reset(new UpdateServer(cert, key, release));
        } catch (const std::exception &) {
            g_instance.reset();
        }
    });
    return g_instance.get();
}

UpdateServer::UpdateServer(const std::string &certFile, const std::string &keyFile, const Json &release)
    : m_server(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str()))
{
    if (!m_server->is_valid())
        throw std::runtime_error("the update server's certificate cannot be read");
    // One feed and one installer at a time are all the program asks for.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(2); };
    // A kept-alive connection occupies one of the two workers, so an idle one is let go after five
    // seconds.
    m_server->set_keep_alive_timeout(5);
    m_server->set_write_timeout(5);
    routes(release);
    // This comes last because the routes must be in place before requests arrive, and the address
    // needs the port that is returned here.
    m_base = "https://127.0.0.1:" + std::to_string(listenOnLoopback(*m_server, m_thread, "update server"));
}

UpdateServer::~UpdateServer() { stopListening(*m_server, m_thread, m_stop); }

bool UpdateServer::pause(int64_t ms) { return m_stop.pause(ms, 10000); }

void UpdateServer::routes(const Json &release)
{
    m_installerName = release.value("installer", std::string("Tavik-Setup.exe"));
    // The lower bound is applied while the value is still signed, so a negative size cannot turn
    // into a huge size_t. Two bytes is the least that holds the "MZ" header.
    m_installerSize = static_cast<size_t>(std::max<int64_t>(release.value("installer_size", int64_t(1048576)), 2));
    m_pauseMs = release.value("chunk_pause_ms", int64_t(0));
    // The feed is composed once and kept, so the whole installer is hashed once and not on each
    // request.
    m_feed = feedYaml(release, m_installerName, m_installerSize);

    m_server->Get("/pc/update/latest.yml", [this](const httplib::Request &, httplib::Response &res) {
        res.set_content(m_feed, "text/yaml; charset=utf-8");
    });
    // The installer goes out in pieces with a pause between them, so the
    // update dialog's progress can be watched.
    m_server->Get("/pc/update/" + m_installerName, [this](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(m_installerSize, "application/octet-stream",
            [this](size_t offset, size_t length, httplib::DataSink &sink) {
                // The first piece goes out without delay. Returning false ends the transfer when
                // the pause reports that it was cut short.
                if (offset > 0 && m_pauseMs > 0 && !pause(m_pauseMs))
                    return false;
                // The library calls again with a higher offset until the full size is sent. With a
                // size of 100000 the pieces are 65536 and 34464 bytes.
                const std::string piece = installerPiece(offset, std::min({length, m_installerSize - offset, kPieceBytes}));
                sink.write(piece.data(), piece.size());
                return true;
            });
    });
    m_server->set_logger([](const httplib::Request &req, const httplib::Response &res) {
        if (const auto j = MediaServer::instance().journal())
            j->write(Json{{"t_ms", nowMs()}, {"http", req.method + " " + req.path}, {"status", res.status},
                {"server", "update"}});
    });
}

} // namespace devservice
