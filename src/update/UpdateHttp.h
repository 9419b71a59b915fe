#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavik {

// Certificates trusted besides the system's (tests add their own CA).
QList<QSslCertificate> &updateExtraCaCertificates();
// Those, and the CA file that TAVIK_UPDATE_CA_FILE names, when it does.
QList<QSslCertificate> updateTrustedCaCertificates();

// A wait of the update client that ran out.
class UpdateHttpTimeout : public std::exception {
public:
    explicit UpdateHttpTimeout(QString what) : m_text(std::move(what)) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return "update http timeout"; }

private:
    QString m_text;
};

// One GET through a client of its own that follows no redirect (a 3xx is
// the answer) and never ignores a certificate error. Destroying it cancels
// the request and closes the client.
class UpdateHttpGet : public QObject {
    Q_OBJECT
public:
    explicit UpdateHttpGet(const QUrl &url);
    ~UpdateHttpGet() override;

    // Until the status and headers are in; throws UpdateHttpTimeout, or
    // AppError for a failed connection.
    QCoro::Task<> waitForResponse(std::chrono::milliseconds limit);
    int status() const;
    std::optional<qint64> contentLength() const;

    // The next piece of the body, none at its end; each wait at most `idle`.
    QCoro::Task<std::optional<QByteArray>> nextChunk(std::chrono::milliseconds idle);
    void cancel();

signals:
    void progressed();

private:
    // Suspends until the reply moves on or `limit` passes; true when it moved.
    struct Wait {
        UpdateHttpGet *get;
        std::chrono::milliseconds limit;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        bool await_resume() const noexcept { return !get->m_timedOut; }
    };
    Wait waitForProgress(std::chrono::milliseconds limit) { return Wait{this, limit}; }
    void wake(bool timedOut);
    void throwIfFailed() const;

    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply *m_reply = nullptr;
    // One waiter at a time; woken on the next event, never twice.
    std::coroutine_handle<> m_waiter;
    QTimer m_timer;
    bool m_timedOut = false;
};

} // namespace tavik
