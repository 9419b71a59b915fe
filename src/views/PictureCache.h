#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "PictureDecode.h"

#include <functional>
#include <list>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavik {

class TimerHandle;

// The process-wide cache of pictures from the service's addresses, keyed by
// address, decode width and shape. A picture is fetched without extra headers,
// decoded off the main thread within its pixel budget (`decodePicture`: at
// most the decode width, never enlarged, never over the cap), one picture at
// a time so that decoders never hold more than one picture's pixels, and shared
// by every view that asks for the same key; a key asked for again while it
// loads waits for the same fetch.
// The decoded pixels are kept only while a view holds them: each picture
// handed to a view counts as held until the view calls `release` (a view
// whose texture has the pixels lets go at once). A picture no view holds
// keeps its fetched bytes (a banner's are a few kilobytes against its
// megabytes of pixels) and is decoded again, off the main thread, when a view
// asks for it.
// Holders are counted rather than seen from the pixels' own sharing: the
// renderer keeps its copies of an upload for a frame or more, and a picture
// it still had then would otherwise never be let go.
class PictureCache : public QObject {
    Q_OBJECT
public:
    // A null image: the fetch or the decode failed.
    using Callback = std::function<void(const QImage &)>;

    static PictureCache &instance();

    // Calls `done` on the main thread once the picture is there (at once
    // when it is cached); a picture handed over is held until `release`.
    // Returns a ticket for `forget`.
    quint64 request(const QUrl &url, int decodeWidth, Callback done, PictureShape shape = {});
    // The caller no longer wants the answer of `ticket`.
    void forget(quint64 ticket);
    // Fetches into the cache without a view; failures are dropped.
    void warm(const QUrl &url, int decodeWidth);

    // The picture when the cache has it (decoded again, on this thread, if no
    // view held it: for tests), held until `release` like one handed over by
    // `request`.
    QImage cached(const QUrl &url, int decodeWidth, PictureShape shape = {});

    // A view let go of a picture it was handed: its pixels go once no other
    // view holds it.
    void release(const QUrl &url, int decodeWidth, PictureShape shape = {});
    // Drops the fetched bytes too, unless a view still holds the picture: for
    // pictures that are not shown again soon (an announcement's, once its
    // dialog has closed).
    void drop(const QUrl &url, int decodeWidth, PictureShape shape = {});

    // What the cache holds of a picture (tests).
    enum class Held { Nothing, Bytes, Pixels };
    Held held(const QUrl &url, int decodeWidth, PictureShape shape = {}) const;

    // Empties the cache and drops the fetches under way (tests).
    void clear();

    static constexpr qint64 kMaxDownloadBytes = 32 * 1024 * 1024;
    static constexpr qint64 kBudgetBytes = 192LL * 1024 * 1024;

private:
    explicit PictureCache(QObject *parent = nullptr);
    ~PictureCache() override;

    struct Waiter {
        quint64 ticket;
        Callback done;
    };
    struct Pending {
        // Gone once the fetch has finished (the decode may still run).
        QPointer<QNetworkReply> reply;
        QList<Waiter> waiters;
    };

    struct Entry {
        QString key;
        // Null while no view holds the picture.
        QImage image;
        QByteArray bytes;
        int decodeWidth = 0;
        PictureShape shape;
        // Views holding the pixels.
        int holders = 0;
        qint64 cost() const { return image.sizeInBytes() + bytes.size(); }
    };
    using Entries = std::list<Entry>;

    static QString keyOf(const QUrl &url, int decodeWidth, PictureShape shape = {});
    void start(const QString &key, const QUrl &url, int decodeWidth, PictureShape shape);
    void fetched(const QString &key, int decodeWidth, PictureShape shape, QNetworkReply *reply);
    void decode(const QString &key, const QByteArray &bytes, int decodeWidth, PictureShape shape);
    void finish(const QString &key, const QImage &image, const QByteArray &bytes, int decodeWidth, PictureShape shape);
    void store(Entry entry);
    // The entry's picture for one more holder, decoded again when no view
    // held it; a null image (and no entry) when its bytes no longer decode.
    QImage take(Entries::iterator entry);
    // Drops the pixels of an entry no view holds.
    void dropPixels(Entry &entry);
    // Once no picture has been fetched or decoded for a while.
    void returnMemoryWhenQuiet();

    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, Pending> m_pending;
    // Most recently used first.
    Entries m_entries;
    QHash<QString, Entries::iterator> m_index;
    qint64 m_bytes = 0;
    quint64 m_nextTicket = 1;
    std::unique_ptr<TimerHandle> m_quiet;
};

} // namespace tavik
