#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace tavik::test {

// A certificate authority made for one test run, and a server certificate
// for 127.0.0.1 that it signed. PEM files live in a private folder.
class TestCa {
public:
    TestCa();
    ~TestCa();
    QByteArray caPem() const { return m_caPem; }
    QString serverCertFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString serverKeyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }
    bool ok() const { return m_ok; }

private:
    QTemporaryDir m_dir;
    QByteArray m_caPem;
    bool m_ok = false;
};

// A loopback HTTPS server on its own thread; `setUp` adds its routes.
class LoopbackHttps {
public:
    LoopbackHttps(const TestCa &ca, const std::function<void(httplib::SSLServer &)> &setUp);
    ~LoopbackHttps();
    int port() const { return m_port; }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    // Releases handlers that hold a response back.
    void release();
    // Makes stalling handlers wait again.
    void hold();
    // Handlers that stall poll this (server thread).
    static bool released();

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace tavik::test
