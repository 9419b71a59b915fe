#include "MediaFixture.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <mutex>
#include <thread>

namespace tavik::test {

struct MediaFixture::Server {
    httplib::Server http;
    std::thread thread;
    mutable std::mutex lock;
    QList<Request> requests;
    std::string clip;
};

namespace {
struct ExtraClip {
    QString name;
    int width;
    int height;
    int seconds;
    int rate;
};

QList<ExtraClip> &extraClips()
{
    static QList<ExtraClip> clips;
    return clips;
}

bool makeClip(const QString &file, QString *error, int width = 320, int height = 180, int seconds = 4, int rate = 30)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg not found");
        return false;
    }
    QProcess p;
    p.start(ffmpeg, {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", QString("testsrc=size=%1x%2:rate=%3").arg(width).arg(height).arg(rate),
                     "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", QString::number(seconds), "-c:v", "libx264",
                     "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", QString::number(rate), "-c:a", "aac", "-movflags", "+faststart", file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}
} // namespace

void MediaFixture::addClip(const QString &name, int width, int height, int seconds, int framesPerSecond)
{
    extraClips().append({name, width, height, seconds, framesPerSecond});
}

MediaFixture &MediaFixture::instance()
{
    static MediaFixture fixture;
    return fixture;
}

MediaFixture::MediaFixture() : m_server(std::make_unique<Server>())
{
    m_dir = QDir::tempPath() + QStringLiteral("/tavik-media-fixture-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(m_dir);
    m_clip = m_dir + QStringLiteral("/clip.mp4");
    if (!makeClip(m_clip, &m_error))
        return;
    QFile f(m_clip);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read the clip");
        return;
    }
    const QByteArray bytes = f.readAll();
    m_server->clip.assign(bytes.constData(), size_t(bytes.size()));

    auto record = [s = m_server.get()](const httplib::Request &req, int status) {
        Request r;
        r.path = QString::fromStdString(req.path);
        r.status = status;
        for (const auto &[name, value] : req.headers)
            r.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        std::lock_guard g(s->lock);
        s->requests << r;
    };
    m_server->http.Get("/clip.mp4", [s = m_server.get(), record](const httplib::Request &req, httplib::Response &res) {
        if (req.get_header_value("Referer") != requiredReferer().toStdString()) {
            res.status = 403;
            record(req, 403);
            return;
        }
        res.set_content(s->clip, "video/mp4");
        record(req, 200);
    });
    for (const ExtraClip &clip : extraClips()) {
        const QString file = clipFile(clip.name);
        if (!makeClip(file, &m_error, clip.width, clip.height, clip.seconds, clip.rate))
            return;
        QFile extra(file);
        if (!extra.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + file;
            return;
        }
        const QByteArray data = extra.readAll();
        auto content = std::make_shared<std::string>(data.constData(), size_t(data.size()));
        m_server->http.Get(("/" + clip.name + ".mp4").toStdString(), [content, record](const httplib::Request &req, httplib::Response &res) {
            if (req.get_header_value("Referer") != requiredReferer().toStdString()) {
                res.status = 403;
                record(req, 403);
                return;
            }
            res.set_content(*content, "video/mp4");
            record(req, 200);
        });
    }
    m_server->http.Get("/forbidden.mp4", [record](const httplib::Request &req, httplib::Response &res) {
        res.status = 403;
        record(req, 403);
    });
    m_port = m_server->http.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        m_error = QStringLiteral("cannot bind the media server");
        return;
    }
    m_server->thread = std::thread([s = m_server.get()] { s->http.listen_after_bind(); });
}

MediaFixture::~MediaFixture()
{
    if (m_server) {
        m_server->http.stop();
        if (m_server->thread.joinable())
            m_server->thread.join();
    }
    QDir(m_dir).removeRecursively();
}

QString MediaFixture::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QList<MediaFixture::Request> MediaFixture::requests() const
{
    std::lock_guard g(m_server->lock);
    return m_server->requests;
}

void MediaFixture::clearRequests()
{
    std::lock_guard g(m_server->lock);
    m_server->requests.clear();
}

int MediaFixture::refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace tavik::test
