#include "AnnouncementHtmlView.h"

#include "views/ThemeFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>

namespace tavik {

namespace {
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kMaxCachedPictures = 64;
constexpr int kTextPixelSize = 15;
constexpr qreal kLineHeightPercent = 155;

const QString kStyleSheet = QStringLiteral(
    "html, body { margin: 0; padding: 0; color: #101828; }"
    "p { margin: 0 0 10px; }");

// The pictures of announcement bodies, fetched once per address.
class AnnouncementPictures : public QObject {
    Q_OBJECT
public:
    static AnnouncementPictures &instance()
    {
        static auto *pictures = new AnnouncementPictures;
        return *pictures;
    }

    const QImage *find(const QUrl &url) const
    {
        const auto it = m_images.constFind(url);
        return it == m_images.constEnd() ? nullptr : &it.value();
    }
    bool wasRequested(const QUrl &url) const { return m_requested.contains(url); }
    QList<QUrl> requested() const { return m_requested.values(); }

    void fetch(const QUrl &url)
    {
        if (m_requested.contains(url))
            return;
        m_requested.insert(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxPictureBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError)
                return;
            // Only what was finally fetched over http(s) counts.
            if (!AnnouncementHtmlView::isAllowedPictureUrl(reply->url()))
                return;
            QImage image;
            if (!image.loadFromData(reply->readAll()) || image.isNull())
                return;
            if (m_images.size() >= kMaxCachedPictures)
                m_images.erase(m_images.begin());
            m_images.insert(url, image);
            emit arrived(url);
        });
    }

signals:
    void arrived(const QUrl &url);

private:
    QNetworkAccessManager m_network;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_requested;
};
} // namespace

// Every resource the HTML names comes through here.
class AnnouncementHtmlView::Document : public QTextDocument {
public:
    explicit Document(qreal maxPictureWidth) : m_maxWidth(maxPictureWidth) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource || !isAllowedPictureUrl(name))
            return {};
        AnnouncementPictures &pictures = AnnouncementPictures::instance();
        if (const QImage *image = pictures.find(name)) {
            if (m_maxWidth > 0 && image->width() > m_maxWidth)
                return image->scaledToWidth(int(m_maxWidth), Qt::SmoothTransformation);
            return *image;
        }
        pictures.fetch(name);
        return {};
    }

private:
    qreal m_maxWidth;
};

AnnouncementHtmlView::AnnouncementHtmlView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(&AnnouncementPictures::instance(), &AnnouncementPictures::arrived, this, [this] {
        if (m_html.isEmpty())
            return;
        relayout();
        emit pictureLoaded();
    });
    relayout();
}

AnnouncementHtmlView::~AnnouncementHtmlView() = default;

bool AnnouncementHtmlView::isAllowedPictureUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QList<QUrl> AnnouncementHtmlView::requestedPictures() const { return AnnouncementPictures::instance().requested(); }

void AnnouncementHtmlView::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    relayout();
    emit htmlChanged();
}

void AnnouncementHtmlView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        relayout();
}

void AnnouncementHtmlView::relayout()
{
    const qreal textWidth = width() > 0 ? width() : 400;
    auto document = std::make_unique<Document>(textWidth);
    QFont font(ThemeFonts::textFamily());
    font.setFamilies({ThemeFonts::textFamily(), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kTextPixelSize);
    font.setWeight(QFont::Normal);
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(kStyleSheet);
    document->setDocumentMargin(0);
    document->setTextWidth(textWidth);
    document->setHtml(m_html);
    QTextCursor cursor(document.get());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A picture's line keeps its own height.
        if (block.text().contains(QChar::ObjectReplacementCharacter))
            continue;
        cursor.setPosition(block.position());
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
        cursor.setBlockFormat(format);
    }
    m_document = std::move(document);
    setImplicitHeight(m_document->size().height());
    update();
}

void AnnouncementHtmlView::paint(QPainter *painter)
{
    if (!m_document)
        return;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, QColor(0x10, 0x18, 0x28));
    m_document->documentLayout()->draw(painter, context);
}

} // namespace tavik

#include "AnnouncementHtmlView.moc"
