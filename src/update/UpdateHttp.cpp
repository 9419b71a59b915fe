/*
 * Performs one GET and lets a coroutine wait on it. The reply's signals and a single-shot timer
 * both end in wake(), which queues the suspended coroutine for resumption and records whether time
 * ran out. Callers first await waitForResponse, then read status and length, then call nextChunk
 * until it yields nothing. Each waiting loop rechecks the reply itself after waking, because a
 * wake only says that something happened. A null m_reply means the request was cancelled.
 */
#include "UpdateHttp.h"

#include "error/AppError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace tavik {

namespace {
constexpr qint64 kReadBuffer = 256 * 1024;

// A finished reply counts even without a status, so a failed connection ends the wait at once and
// throwIfFailed can report it.
bool hasResponse(const QNetworkReply *reply)
{
    return reply->isFinished() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}
} // namespace

QList<QSslCertificate> &updateExtraCaCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

QList<QSslCertificate> updateTrustedCaCertificates()
{
    QList<QSslCertificate> certificates = updateExtraCaCertificates();
    // A local feed (the stand-in service's) signs with a CA of its own; it
    // is trusted only when the environment names its file, and only by the
    // updater. Peer verification stays on either way.
    const QString file = qEnvironmentVariable("TAVIK_UPDATE_CA_FILE");
    if (!file.isEmpty())
        certificates += QSslCertificate::fromPath(file, QSsl::Pem);
    return certificates;
}

UpdateHttpGet::UpdateHttpGet(const QUrl &url) : m_network(std::make_unique<QNetworkAccessManager>())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { wake(true); });
    connect(this, &UpdateHttpGet::progressed, this, [this] { wake(false); });
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The body as sent: its declared length is then the length the limits
    // are about, and no compressed body can grow past them on unpacking.
    request.setRawHeader("Accept-Encoding", "identity");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (const QList<QSslCertificate> extra = updateTrustedCaCertificates(); !extra.isEmpty())
        tls.addCaCertificates(extra);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    m_reply = m_network->get(request);
    // Bounds the memory used by a body that is read slowly: once the buffer is full, the reply
    // takes no more from the network until nextChunk drains it.
    m_reply->setReadBufferSize(kReadBuffer);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateHttpGet::progressed);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateHttpGet::progressed);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateHttpGet::progressed);
}

UpdateHttpGet::~UpdateHttpGet()
{
    // The waiting coroutine is the one destroying us: nothing is resumed.
    m_waiter = {};
    cancel();
}

void UpdateHttpGet::Wait::await_suspend(std::coroutine_handle<> waiter)
{
    // Handle and flag are set before the timer starts, so each wait begins without the previous
    // one's timeout.
    get->m_waiter = waiter;
    get->m_timedOut = false;
    get->m_timer.start(limit);
}

void UpdateHttpGet::wake(bool timedOut)
{
    // A signal with nobody waiting can be dropped, since the loops look at the reply's state
    // before they suspend.
    if (!m_waiter)
        return;
    m_timer.stop();
    m_timedOut = timedOut;
    // Taking the handle out here means that a second signal before the queued call runs finds no
    // waiter and cannot resume the coroutine twice.
    std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    // Resumed from the event loop, never from inside the reply's own signal,
    // and not as our own event: the resumed coroutine may destroy us.
    QPointer<UpdateHttpGet> self(this);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [self, waiter] {
        if (self)
            waiter.resume();
    }, Qt::QueuedConnection);
}

void UpdateHttpGet::cancel()
{
    if (!m_reply)
        return;
    // Must precede abort(), which emits finished and would otherwise reach wake() in the middle of
    // cancelling.
    disconnect(m_reply, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void UpdateHttpGet::throwIfFailed() const
{
    if (!m_reply)
        throw AppError(QStringLiteral("网络请求已取消"));
    // Only a reply without a status fails here. A 404 also sets the reply's error but has a
    // status, so it passes and the caller judges it through status().
    if (m_reply->isFinished() && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && m_reply->error() != QNetworkReply::NoError)
        throw AppError(QStringLiteral("网络请求失败"), m_reply->errorString());
}

QCoro::Task<> UpdateHttpGet::waitForResponse(std::chrono::milliseconds limit)
{
    // One deadline spans all wakes: with a limit of 12000 ms, a wake after 5000 ms leaves 7000 ms
    // for the next wait.
    QDeadlineTimer deadline(limit);
    while (m_reply && !hasResponse(m_reply)) {
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left <= std::chrono::milliseconds::zero())
            throw UpdateHttpTimeout(QStringLiteral("no response within %1 ms").arg(limit.count()));
        auto waitForProgressTask = waitForProgress(left);
        co_await waitForProgressTask;
    }
    throwIfFailed();
}

int UpdateHttpGet::status() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

std::optional<qint64> UpdateHttpGet::contentLength() const
{
    if (!m_reply)
        return std::nullopt;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        return length.toLongLong();
    // Falls back to the raw header when the parsed one is absent; text that is not a number counts
    // as no declared length.
    if (!m_reply->hasRawHeader("Content-Length"))
        return std::nullopt;
    bool ok = false;
    const qint64 raw = m_reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(raw) : std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> UpdateHttpGet::nextChunk(std::chrono::milliseconds idle)
{
    while (m_reply) {
        // Buffered bytes are handed out before the finished state is looked at, so the tail of the
        // body is not lost when the reply ends, and an error surfaces only after them.
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->read(kReadBuffer);
        if (m_reply->isFinished()) {
            if (m_reply->error() != QNetworkReply::NoError)
                throw AppError(QStringLiteral("网络请求失败"), m_reply->errorString());
            co_return std::nullopt;
        }
        // The idle limit starts afresh with each wait, so a slow body that keeps moving may take
        // far longer than idle in total.
        auto waitForProgressTask = waitForProgress(idle);
        const bool moved = co_await waitForProgressTask;
        // Resumption is queued, so data or the end may arrive after the timer fired; the timeout
        // counts only if the reply still has nothing to offer.
        if (!moved && m_reply && m_reply->bytesAvailable() == 0 && !m_reply->isFinished())
            throw UpdateHttpTimeout(QStringLiteral("no data within %1 ms").arg(idle.count()));
    }
    throw AppError(QStringLiteral("网络请求已取消"));
}

} // namespace tavik
