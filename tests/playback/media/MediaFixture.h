#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

namespace tavik::test {

// A generated clip served over loopback HTTP, like the stand-in service's media
// server: "/clip.mp4" answers only requests that carry the header
// "Referer: http://tavik.test/" (403 otherwise), "/forbidden.mp4" always 403.
// Every request is recorded with its headers.
class MediaFixture {
public:
    struct Request {
        QString path;
        QMap<QString, QString> headers; // names in lower case
        int status = 0;
    };

    // Generates the clip (ffmpeg testsrc, 320x180, 4 s, with sound) and starts
    // the server once per process; empty errorText() when ready.
    static MediaFixture &instance();

    QString errorText() const { return m_error; }
    QString url(const QString &path) const;
    QString clipFile() const { return m_clip; }
    // The file of a clip added with addClip.
    QString clipFile(const QString &name) const { return m_dir + QLatin1Char('/') + name + QStringLiteral(".mp4"); }
    QList<Request> requests() const;
    void clearRequests();
    // A loopback port nothing listens on.
    static int refusedPort();

    static QByteArray requiredReferer() { return "http://tavik.test/"; }

    // One more clip served as "/<name>.mp4" under the same rule; only before
    // the first instance() call.
    static void addClip(const QString &name, int width, int height, int seconds, int framesPerSecond = 30);

    ~MediaFixture();

private:
    MediaFixture();
    struct Server;
    std::unique_ptr<Server> m_server;
    QString m_dir;
    QString m_clip;
    QString m_error;
    int m_port = 0;
};

} // namespace tavik::test
