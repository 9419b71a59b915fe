/*
 * Downloads pictures, decodes them on a worker thread and keeps them in memory under a byte
 * budget. A request is answered from the cache, joins the fetch already under way for its key, or
 * starts one; download, decode, storing and the waiters' callbacks then follow in that order. A
 * failure reaches the waiters as a null image and is not stored. The list runs from the most to
 * the least recently used picture and the index points into it, so the two must change together.
 */
#include "PictureCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

namespace tavik {

namespace {

// At most `width` wide, keeping the picture's shape; never enlarged.
QImage decodePicture(const QByteArray &bytes, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && natural.width() > width && width > 0) {
        // A 4000 by 3000 picture at width 1000 becomes 1000 by 750. A 5000 by 2 one would round
        // from 0.4 to 0, so the height is held at 1.
        const int height = qMax(1, qRound(double(natural.height()) * width / natural.width()));
        reader.setScaledSize(QSize(width, height));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // When the reader could not tell the size up front, the picture was decoded in full and is
    // shrunk here.
    if (!natural.isValid() && image.width() > width && width > 0)
        image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

PictureCache &PictureCache::instance()
{
    static PictureCache *cache = new PictureCache;
    return *cache;
}

PictureCache::PictureCache(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

QString PictureCache::keyOf(const QUrl &url, int decodeWidth)
{
    // The width is part of the key: one address at two widths means two downloads and two entries.
    return QString::number(decodeWidth) + QLatin1Char('@') + url.toString(QUrl::FullyEncoded);
}

QImage PictureCache::cached(const QUrl &url, int decodeWidth)
{
    const auto it = m_index.constFind(keyOf(url, decodeWidth));
    if (it == m_index.cend())
        return {};
    // Splicing moves the node without invalidating iterators, so the index needs no update.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return (*it)->second;
}

quint64 PictureCache::request(const QUrl &url, int decodeWidth, Callback done)
{
    const quint64 ticket = m_nextTicket++;
    // On a hit the callback runs before this returns, when the caller does not have the ticket
    // yet.
    if (const QImage image = cached(url, decodeWidth); !image.isNull()) {
        done(image);
        return ticket;
    }
    const QString key = keyOf(url, decodeWidth);
    // Must be read before the next line, whose operator[] creates the entry.
    const bool started = m_pending.contains(key);
    m_pending[key].waiters.append(Waiter{ticket, std::move(done)});
    if (!started)
        start(key, url, decodeWidth);
    return ticket;
}

void PictureCache::forget(quint64 ticket)
{
    // Only the waiter goes: the fetch carries on and its picture is still stored.
    for (Pending &pending : m_pending) {
        pending.waiters.removeIf([ticket](const Waiter &waiter) { return waiter.ticket == ticket; });
    }
}

void PictureCache::warm(const QUrl &url, int decodeWidth)
{
    request(url, decodeWidth, [](const QImage &) {});
}

void PictureCache::start(const QString &key, const QUrl &url, int decodeWidth)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_pending[key].reply = reply;
    // The total is -1 while the size is unknown, so the bytes received are checked as well. An
    // abort ends in `finished` with an error.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, key, decodeWidth, reply] { fetched(key, decodeWidth, reply); });
}

void PictureCache::fetched(const QString &key, int decodeWidth, QNetworkReply *reply)
{
    // The pending entry stays while the picture decodes; it no longer owns the reply.
    if (const auto it = m_pending.find(key); it != m_pending.end())
        it->reply = nullptr;
    reply->deleteLater();
    // Without an HTTP status this is 0, and the reply is judged by its error alone.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
        finish(key, {});
        return;
    }
    const QByteArray bytes = reply->readAll();
    auto decoding = QtConcurrent::run(decodePicture, bytes, decodeWidth);
    // The continuation runs on this object's thread, so the worker never touches the cache's
    // containers.
    decoding.then(this, [this, key](const QImage &image) { finish(key, image); });
}

void PictureCache::finish(const QString &key, const QImage &image)
{
    if (!image.isNull())
        store(key, image);
    // Taken out before the callbacks run, so a callback can request the same key again without
    // changing the list being walked.
    const Pending pending = m_pending.take(key);
    for (const Waiter &waiter : pending.waiters)
        waiter.done(image);
}

void PictureCache::store(const QString &key, const QImage &image)
{
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= (*it)->second.sizeInBytes();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    m_entries.emplace_front(key, image);
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    // The oldest pictures go first; the one just stored always stays.
    while (m_bytes > kBudgetBytes && m_entries.size() > 1) {
        auto &oldest = m_entries.back();
        m_bytes -= oldest.second.sizeInBytes();
        m_index.remove(oldest.first);
        m_entries.pop_back();
    }
}

void PictureCache::clear()
{
    // Fetches under way are dropped with their waiters.
    const QHash<QString, Pending> pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending) {
        if (entry.reply) {
            // Aborting emits `finished`; disconnecting first keeps that from reaching `fetched`.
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
