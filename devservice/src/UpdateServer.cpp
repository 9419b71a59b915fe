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

// The installer's bytes: an "MZ" header and a fixed pattern, the same every
// run, so its digest in the feed is stable.
std::string installerBytes(int64_t size)
{
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 2)), '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (size_t i = 2; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    return bytes;
}

std::string sha512Base64(const std::string &bytes)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
        QCryptographicHash::Sha512);
    return digest.toBase64().toStdString();
}

// A YAML block scalar of `text`, each line indented by two blanks.
std::string yamlBlock(const std::string &text)
{
    std::string out = "|-\n";
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        out += "  " + line + "\n";
    return out;
}

std::string feedYaml(const Json &release, const std::string &name, const std::string &installer)
{
    const std::string version = release.value("version", std::string("0.0.0"));
    std::string yaml = "version: " + version + "\n";
    yaml += "releaseDate: '" + release.value("release_date", std::string()) + "'\n";
    yaml += "releaseNotes: " + yamlBlock(release.value("release_notes", std::string()));
    yaml += "files:\n";
    yaml += "  - url: " + name + "\n";
    yaml += "    size: " + std::to_string(installer.size()) + "\n";
    yaml += "    sha512: " + sha512Base64(installer) + "\n";
    yaml += "path: " + name + "\n";
    return yaml;
}

} // namespace

UpdateServer *UpdateServer::instance(const Json &release)
{
    std::call_once(g_once, [&release] {
        const std::string dir = libraryDirectory() + "/devservice-tls";
        const std::string cert = dir + "/server.pem";
        const std::string key = dir + "/server.key";
        if (!readable(cert) || !readable(key))
            return;
        try {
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
    m_server->set_keep_alive_timeout(5);
    m_server->set_write_timeout(5);
    routes(release);
    m_base = "https://127.0.0.1:" + std::to_string(listenOnLoopback(*m_server, m_thread, "update server"));
}

UpdateServer::~UpdateServer() { stopListening(*m_server, m_thread, m_stop); }

bool UpdateServer::pause(int64_t ms) { return m_stop.pause(ms, 10000); }

void UpdateServer::routes(const Json &release)
{
    m_installerName = release.value("installer", std::string("Tavik-Setup.exe"));
    m_installer = installerBytes(release.value("installer_size", int64_t(1048576)));
    m_pauseMs = release.value("chunk_pause_ms", int64_t(0));
    m_feed = feedYaml(release, m_installerName, m_installer);

    m_server->Get("/pc/update/latest.yml", [this](const httplib::Request &, httplib::Response &res) {
        res.set_content(m_feed, "text/yaml; charset=utf-8");
    });
    // The installer goes out in pieces with a pause between them, so the
    // update dialog's progress can be watched.
    m_server->Get("/pc/update/" + m_installerName, [this](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(m_installer.size(), "application/octet-stream",
            [this](size_t offset, size_t length, httplib::DataSink &sink) {
                const size_t piece = std::min<size_t>({length, m_installer.size() - offset, 65536});
                if (offset > 0 && m_pauseMs > 0 && !pause(m_pauseMs))
                    return false;
                sink.write(m_installer.data() + offset, piece);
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
