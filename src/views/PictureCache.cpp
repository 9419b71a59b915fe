#include "PictureCache.h"

#include "platform/HeapPolicy.h"
#include "time/Clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace tavik {

namespace {

// How long the pictures' fetching and decoding must have rested before the
// memory they freed is given back: their frees on the render and decoding
// threads (texture uploads, decoder buffers) are over by then.
constexpr std::chrono::milliseconds kQuietDelay{1000};

// Decoding is the cache's one thread: a picture's decoder may hold its full
// size for a moment (a 5,600-pixel PNG is 125 MB before it is scaled), and
// two of them at once would double that.
bool isQuickToDecode(const QByteArray &bytes)
{
    const QSize source = pictureSourceSize(bytes);
    return source.isValid() && qint64(source.width()) * source.height() <= kQuickDecodePixels;
}

QThreadPool &decodingThread()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        // A decode paints with the toolkit, which the application takes down
        // at its end: the last decode finishes before that.
        qAddPostRoutine([] { pool->waitForDone(); });
        return threads;
    }();
    return *pool;
}

} // namespace

PictureCache &PictureCache::instance()
{
    static PictureCache *cache = new PictureCache;
    return *cache;
}

PictureCache::PictureCache(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

PictureCache::~PictureCache() = default;

QString PictureCache::keyOf(const QUrl &url, int decodeWidth, PictureShape shape)
{
    QString key = QString::number(decodeWidth);
    if (!shape.isPlain())
        key += QLatin1Char('x') + QString::number(shape.height) + QLatin1Char('r') + QString::number(shape.radius);
    return key + QLatin1Char('@') + url.toString(QUrl::FullyEncoded);
}

QImage PictureCache::take(Entries::iterator entry)
{
    m_entries.splice(m_entries.begin(), m_entries, entry);
    if (entry->image.isNull()) {
        // Only the fetched bytes were kept: a small picture (see `request`),
        // or `cached` for tests.
        entry->image = decodePicture(entry->bytes, entry->decodeWidth, entry->shape);
        if (entry->image.isNull()) {
            m_bytes -= entry->cost();
            m_index.remove(entry->key);
            m_entries.erase(entry);
            return {};
        }
        m_bytes += entry->image.sizeInBytes();
    }
    ++entry->holders;
    return entry->image;
}

QImage PictureCache::cached(const QUrl &url, int decodeWidth, PictureShape shape)
{
    const auto it = m_index.constFind(keyOf(url, decodeWidth, shape));
    return it == m_index.cend() ? QImage() : take(*it);
}

void PictureCache::release(const QUrl &url, int decodeWidth, PictureShape shape)
{
    // Gone already when it was pushed out of the budget or the cache cleared.
    const auto it = m_index.constFind(keyOf(url, decodeWidth, shape));
    if (it == m_index.cend())
        return;
    Entry &entry = **it;
    if (entry.holders > 0 && --entry.holders == 0)
        dropPixels(entry);
}

void PictureCache::drop(const QUrl &url, int decodeWidth, PictureShape shape)
{
    const QString key = keyOf(url, decodeWidth, shape);
    const auto it = m_index.find(key);
    if (it == m_index.end() || (*it)->holders > 0)
        return;
    m_bytes -= (*it)->cost();
    m_entries.erase(*it);
    m_index.erase(it);
    returnMemoryWhenQuiet();
}

void PictureCache::dropPixels(Entry &entry)
{
    m_bytes -= entry.image.sizeInBytes();
    entry.image = QImage();
}

quint64 PictureCache::request(const QUrl &url, int decodeWidth, Callback done, PictureShape shape)
{
    const quint64 ticket = m_nextTicket++;
    const QString key = keyOf(url, decodeWidth, shape);
    const auto it = m_index.constFind(key);
    if (it != m_index.cend() && (!(*it)->image.isNull() || isQuickToDecode((*it)->bytes))) {
        // Held, or small enough to decode here: shown in this frame.
        if (const QImage image = take(*it); !image.isNull()) {
            done(image);
            return ticket;
        }
    }
    const bool started = m_pending.contains(key);
    m_pending[key].waiters.append(Waiter{ticket, std::move(done)});
    if (started)
        return ticket;
    if (const auto kept = m_index.constFind(key); kept != m_index.cend()) {
        // Only the fetched bytes are kept: decoded again, not fetched.
        m_entries.splice(m_entries.begin(), m_entries, *kept);
        decode(key, (*kept)->bytes, decodeWidth, shape);
    } else {
        start(key, url, decodeWidth, shape);
    }
    return ticket;
}

void PictureCache::forget(quint64 ticket)
{
    for (Pending &pending : m_pending) {
        pending.waiters.removeIf([ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
    }
}

void PictureCache::warm(const QUrl &url, int decodeWidth)
{
    // A fetch with no one waiting: nothing holds the pixels once it is in.
    const QString key = keyOf(url, decodeWidth);
    if (m_index.contains(key) || m_pending.contains(key))
        return;
    m_pending.insert(key, Pending{});
    start(key, url, decodeWidth, {});
}

void PictureCache::start(const QString &key, const QUrl &url, int decodeWidth, PictureShape shape)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_pending[key].reply = reply;
    m_quiet.reset();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, key, decodeWidth, shape, reply] { fetched(key, decodeWidth, shape, reply); });
}

void PictureCache::fetched(const QString &key, int decodeWidth, PictureShape shape, QNetworkReply *reply)
{
    // The pending entry stays while the picture decodes; it no longer owns the reply.
    if (const auto it = m_pending.find(key); it != m_pending.end())
        it->reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
        finish(key, {}, {}, decodeWidth, shape);
        return;
    }
    decode(key, reply->readAll(), decodeWidth, shape);
}

void PictureCache::decode(const QString &key, const QByteArray &bytes, int decodeWidth, PictureShape shape)
{
    m_quiet.reset();
    auto decoding = QtConcurrent::run(&decodingThread(), decodePicture, bytes, decodeWidth, shape);
    decoding.then(this, [this, key, bytes, decodeWidth, shape](QFuture<QImage> decoded) {
        // Taken out of the future, so that no copy of the pixels stays in it.
        finish(key, decoded.resultCount() > 0 ? decoded.takeResult() : QImage(), bytes, decodeWidth, shape);
    });
}

void PictureCache::finish(const QString &key, const QImage &image, const QByteArray &bytes, int decodeWidth,
                          PictureShape shape)
{
    const Pending pending = m_pending.take(key);
    if (image.isNull()) {
        // Kept bytes that no longer decode are no use.
        if (const auto it = m_index.find(key); it != m_index.end() && (*it)->holders == 0) {
            m_bytes -= (*it)->cost();
            m_entries.erase(*it);
            m_index.erase(it);
        }
    } else {
        // A warmed picture no view has asked for yet keeps only its bytes.
        const int holders = int(pending.waiters.size());
        store(Entry{key, holders > 0 ? image : QImage(), bytes, decodeWidth, shape, holders});
    }
    for (const Waiter &waiter : pending.waiters)
        waiter.done(image);
    returnMemoryWhenQuiet();
}

void PictureCache::returnMemoryWhenQuiet()
{
    if (!m_pending.isEmpty())
        return;
    m_quiet = Scheduler::instance().schedule(kQuietDelay, [this] {
        m_quiet.reset();
        // Tens of milliseconds on a busy machine: not on this thread.
        if (m_pending.isEmpty())
            QThreadPool::globalInstance()->start([] { platform::returnFreedMemory(); });
    });
}

void PictureCache::store(Entry entry)
{
    // Pixels this cache drops are then really freed.
    static const bool heapPolicySet = (platform::returnLargeBlocksWhenFreed(), true);
    Q_UNUSED(heapPolicySet);
    if (const auto it = m_index.find(entry.key); it != m_index.end()) {
        m_bytes -= (*it)->cost();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    m_bytes += entry.cost();
    m_entries.push_front(std::move(entry));
    m_index.insert(m_entries.front().key, m_entries.begin());
    // The oldest pictures go first; the one just stored always stays.
    while (m_bytes > kBudgetBytes && m_entries.size() > 1) {
        const Entry &oldest = m_entries.back();
        m_bytes -= oldest.cost();
        m_index.remove(oldest.key);
        m_entries.pop_back();
    }
}

PictureCache::Held PictureCache::held(const QUrl &url, int decodeWidth, PictureShape shape) const
{
    const auto it = m_index.constFind(keyOf(url, decodeWidth, shape));
    if (it == m_index.cend())
        return Held::Nothing;
    return (*it)->image.isNull() ? Held::Bytes : Held::Pixels;
}

void PictureCache::clear()
{
    // Fetches under way are dropped with their waiters.
    const QHash<QString, Pending> pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending) {
        if (entry.reply) {
            disconnect(entry.reply, nullptr, this, nullptr);
            entry.reply->abort();
            entry.reply->deleteLater();
        }
    }
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

} // namespace tavik
