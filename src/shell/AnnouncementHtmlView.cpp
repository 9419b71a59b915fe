#include "AnnouncementHtmlView.h"

#include "views/PictureCache.h"
#include "views/ThemeFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtMath>

namespace tavik {

namespace {
constexpr int kTextPixelSize = 15;
constexpr qreal kLineHeightPercent = 155;

const QString kStyleSheet = QStringLiteral(
    "html, body { margin: 0; padding: 0; color: #101828; }"
    "p { margin: 0 0 10px; }");

// What a picture's box shows while it loads and when it is not shown: one
// pixel, stretched by the painter to the box. Never a null image: for those
// Qt's text layout would look for a picture of its own.
const QImage &placeholderPixel()
{
    static const QImage pixel = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(QColor(0xF2, 0xF4, 0xF7));
        return image;
    }();
    return pixel;
}

// One picture of the text: where it is and the size its attributes ask for.
struct PictureSpot {
    int position = 0;
    QUrl url;
    qreal width = 0;
    qreal height = 0;
};

QList<PictureSpot> pictureSpots(const QTextDocument &document)
{
    QList<PictureSpot> spots;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            // One character per picture; a fragment may hold several alike.
            for (int i = 0; i < fragment.length(); ++i)
                spots.append(PictureSpot{fragment.position() + i, QUrl(format.name()), format.width(), format.height()});
        }
    }
    return spots;
}

// The body's text, like every service text, shows without embeddings,
// overrides and isolates; they are removed after parsing, so those written as
// character references go too.
void dropDirectionControls(QTextDocument &document)
{
    for (const char16_t control : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067',
                                   u'\u2068', u'\u2069'}) {
        for (QTextCursor found = document.find(QString(QChar(control))); !found.isNull();
             found = document.find(QString(QChar(control)), found))
            found.removeSelectedText();
    }
}

// The width a picture is shown at: its attribute's, else its own, never
// wider than the text. `own` is 0 while it is not known.
qreal shownWidth(const PictureSpot &spot, qreal own, qreal textWidth)
{
    const qreal asked = spot.width > 0 ? spot.width : own;
    return asked > 0 ? std::min(asked, textWidth) : 0;
}
} // namespace

// Every resource the HTML names comes through here.
class AnnouncementHtmlView::Document : public QTextDocument {
public:
    explicit Document(const AnnouncementHtmlView *view) : m_view(view) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        const QImage image = m_view->picture(name);
        return image.isNull() ? placeholderPixel() : image;
    }

private:
    const AnnouncementHtmlView *m_view;
};

AnnouncementHtmlView::AnnouncementHtmlView(QQuickItem *parent) : QQuickPaintedItem(parent) { relayout(); }

AnnouncementHtmlView::~AnnouncementHtmlView()
{
    // The dialog has closed: its pictures go, bytes and all.
    letGoOfAll();
}

bool AnnouncementHtmlView::isAllowedPictureUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString AnnouncementHtmlView::shownText() const { return m_document ? m_document->toPlainText() : QString(); }

QImage AnnouncementHtmlView::picture(const QUrl &url) const
{
    const auto it = m_pictures.constFind(url);
    return it == m_pictures.cend() ? QImage() : it->image;
}

QSizeF AnnouncementHtmlView::pictureLayoutSize(const QUrl &url) const
{
    if (!m_document)
        return {};
    for (const PictureSpot &spot : pictureSpots(*m_document)) {
        if (spot.url == url)
            return QSizeF(spot.width, spot.height);
    }
    return {};
}

void AnnouncementHtmlView::setHtml(const QString &html)
{
    if (html == m_html)
        return;
    m_html = html;
    // Another announcement: the last one's pictures are not kept for it.
    letGoOfAll();
    relayout();
    emit htmlChanged();
}

void AnnouncementHtmlView::setScrollY(qreal y)
{
    if (qFuzzyCompare(m_scrollY, y))
        return;
    m_scrollY = y;
    update();
    emit scrollYChanged();
}

void AnnouncementHtmlView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        relayout();
}

void AnnouncementHtmlView::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // The device pixels the pictures are decoded for.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        relayoutSoon();
}

qreal AnnouncementHtmlView::devicePixelRatio() const
{
    return window() ? std::max<qreal>(1, window()->effectiveDevicePixelRatio()) : 1;
}

void AnnouncementHtmlView::letGo(const QUrl &url, Picture &picture)
{
    PictureCache &cache = PictureCache::instance();
    if (picture.ticket)
        cache.forget(picture.ticket);
    if (!picture.image.isNull())
        cache.release(url, picture.decodeWidth);
    cache.drop(url, picture.decodeWidth);
    picture = Picture{};
}

void AnnouncementHtmlView::letGoOfAll()
{
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        letGo(it.key(), it.value());
    m_pictures.clear();
}

void AnnouncementHtmlView::askForPictures(const QHash<QUrl, int> &decodeWidths)
{
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (decodeWidths.contains(it.key())) {
            ++it;
            continue;
        }
        letGo(it.key(), it.value());
        it = m_pictures.erase(it);
    }
    PictureCache &cache = PictureCache::instance();
    for (auto it = decodeWidths.cbegin(); it != decodeWidths.cend(); ++it) {
        const QUrl url = it.key();
        const int width = it.value();
        Picture &picture = m_pictures[url];
        if (picture.decodeWidth == width)
            continue;
        letGo(url, picture);
        picture.decodeWidth = width;
        QPointer<AnnouncementHtmlView> self(this);
        const quint64 ticket = cache.request(url, width, [self, url, width](const QImage &image) {
            if (!self || !self->m_pictures.contains(url) || self->m_pictures[url].decodeWidth != width) {
                if (!image.isNull())
                    PictureCache::instance().release(url, width);
                return;
            }
            Picture &arrived = self->m_pictures[url];
            arrived.ticket = 0;
            arrived.arrived = true;
            arrived.image = image;
            self->relayoutSoon();
        });
        // A cached picture has been handed over already.
        if (!picture.arrived)
            picture.ticket = ticket;
    }
}

void AnnouncementHtmlView::relayoutSoon()
{
    // Answers that come while the text is laid out are in that layout already.
    if (m_inRelayout || m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_relayoutQueued = false;
        relayout();
        emit pictureLoaded();
    });
}

void AnnouncementHtmlView::relayout()
{
    m_inRelayout = true;
    const qreal textWidth = width() > 0 ? width() : 400;
    const qreal ratio = devicePixelRatio();
    auto document = std::make_unique<Document>(this);
    QFont font(ThemeFonts::textFamily());
    font.setFamilies({ThemeFonts::textFamily(), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kTextPixelSize);
    font.setWeight(QFont::Normal);
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(kStyleSheet);
    document->setDocumentMargin(0);
    document->setTextWidth(textWidth);
    document->setHtml(m_html);
    dropDirectionControls(*document);

    // Each picture is decoded for the widest box it is shown in.
    const QList<PictureSpot> spots = pictureSpots(*document);
    QHash<QUrl, int> decodeWidths;
    for (const PictureSpot &spot : spots) {
        if (!isAllowedPictureUrl(spot.url))
            continue;
        const qreal box = spot.width > 0 ? std::min(spot.width, textWidth) : textWidth;
        decodeWidths[spot.url] = std::max(decodeWidths.value(spot.url), qCeil(box * ratio));
    }
    // Until the view has its width, the boxes are not known: nothing is
    // fetched twice.
    if (width() > 0)
        askForPictures(decodeWidths);

    // "max-width: 100%; height: auto": the picture's own shape once it is
    // there, the attributes' until then.
    QTextCursor cursor(document.get());
    for (const PictureSpot &spot : spots) {
        const QImage image = picture(spot.url);
        const QSizeF own = QSizeF(image.size()) / ratio;
        // Decoded at most at the box's width: narrower means its own width.
        const int asked = decodeWidths.value(spot.url);
        const qreal ownWidth = image.isNull() || image.width() >= asked ? textWidth : own.width();
        qreal w = 0;
        qreal h = 0;
        if (!image.isNull()) {
            w = shownWidth(spot, ownWidth, textWidth);
            h = w * own.height() / own.width();
        } else if (spot.width > 0 && spot.height > 0) {
            w = shownWidth(spot, 0, textWidth);
            h = w * spot.height / spot.width;
        }
        cursor.setPosition(spot.position);
        cursor.setPosition(spot.position + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        if (w > 0 && h > 0) {
            format.setWidth(w);
            format.setHeight(h);
        } else {
            // Neither its size nor a picture: the placeholder's one pixel.
            format.clearProperty(QTextFormat::ImageWidth);
            format.clearProperty(QTextFormat::ImageHeight);
        }
        cursor.setCharFormat(format);
    }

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
    m_inRelayout = false;
}

void AnnouncementHtmlView::paint(QPainter *painter)
{
    if (!m_document)
        return;
    // Only the visible part: the item is the viewport, the text scrolls under it.
    painter->translate(0, -m_scrollY);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, QColor(0x10, 0x18, 0x28));
    context.clip = QRectF(0, m_scrollY, width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_document->documentLayout()->draw(painter, context);
}

} // namespace tavik
