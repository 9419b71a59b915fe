#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tavik::test {

// A loopback HTTP server of pictures: GET of a path gives its bytes with
// status 200, anything else 404. Real sockets and real HTTP, so the picture
// cache fetches as it does from the service's addresses.
class PictureServer : public QObject {
public:
    PictureServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    void add(const QString &path, QByteArray bytes) { m_files.insert(path, std::move(bytes)); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests() const { return m_requests; }

    // A picture of one colour, `size` pixels large: a few kilobytes of PNG
    // that decode to millions of pixels.
    static QByteArray flatPng(QSize size, QColor colour = QColor(0x3A, 0x7B, 0xD5))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0);
        return bytes;
    }

    // A PNG whose header claims `claimed` pixels, with next to nothing behind
    // it: what a decoder would allocate on the header's word alone.
    static QByteArray claimingPng(QSize claimed)
    {
        QByteArray png = flatPng(QSize(8, 8));
        putBigEndian(png, 16, quint32(claimed.width()));
        putBigEndian(png, 20, quint32(claimed.height()));
        // The header chunk's checksum covers its type and data.
        putBigEndian(png, 29, crc32Of(png.mid(12, 17)));
        return png;
    }

private:
    static quint32 crc32Of(const QByteArray &bytes)
    {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
    static void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    }

    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_pending[socket] += socket->readAll();
            const QByteArray &request = m_pending[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            m_pending.remove(socket);
            ++m_requests;
            const QString path = words.size() > 1 ? QString::fromUtf8(words.at(1)) : QString();
            const auto found = m_files.constFind(path);
            const QByteArray body = found == m_files.cend() ? QByteArray() : *found;
            const QByteArray status = found == m_files.cend() ? "404 Not Found" : "200 OK";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n");
            socket->write(body);
        });
    }

    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_requests = 0;
};

} // namespace tavik::test
