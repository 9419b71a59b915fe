#pragma once

#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTextDocument>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace tavik {

// Lays out and paints an announcement's HTML. Qt's rich text runs no
// scripts; pictures come only from http and https addresses, through the
// process-wide picture cache (a relative or local address loads nothing);
// links are inert.
// The item's implicit height is the laid-out text's; the item itself is the
// visible part only (its height, from `scrollY` down), so that its texture
// stays the size of the dialog however long the body is.
// Pictures follow the body's styles "img { max-width: 100%; height: auto }":
// at most as wide as the text and their `width` attribute, in their own shape;
// each is decoded at that size (in device pixels) off the main thread, and
// one over the picture budget shows as a grey box of its attributes' size.
// The pictures are let go when the body changes and when the view goes.
// Direction controls in the text are dropped, as from every service text.
class AnnouncementHtmlView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged FINAL)
    Q_PROPERTY(qreal scrollY READ scrollY WRITE setScrollY NOTIFY scrollYChanged FINAL)
public:
    explicit AnnouncementHtmlView(QQuickItem *parent = nullptr);
    ~AnnouncementHtmlView() override;

    QString html() const { return m_html; }
    void setHtml(const QString &html);
    qreal scrollY() const { return m_scrollY; }
    void setScrollY(qreal y);

    void paint(QPainter *painter) override;

    // Addresses whose pictures may be fetched.
    static bool isAllowedPictureUrl(const QUrl &url);
    // Pictures asked for by this view, for tests.
    QList<QUrl> requestedPictures() const { return m_pictures.keys(); }
    // Tests: the text as laid out.
    QString shownText() const;
    // Tests: the decoded picture of `url` (null while it loads, or when it
    // failed or is over budget), and the size it is laid out at.
    QImage picture(const QUrl &url) const;
    QSizeF pictureLayoutSize(const QUrl &url) const;

signals:
    void htmlChanged();
    void scrollYChanged();
    // A picture arrived (or failed) and the text was laid out again.
    void pictureLoaded();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    class Document;
    struct Picture {
        int decodeWidth = 0;
        quint64 ticket = 0;
        bool arrived = false;
        // Null while loading, and when it failed or is over budget.
        QImage image;
    };

    void relayout();
    void relayoutSoon();
    qreal devicePixelRatio() const;
    void askForPictures(const QHash<QUrl, int> &decodeWidths);
    void letGo(const QUrl &url, Picture &picture);
    void letGoOfAll();

    std::unique_ptr<Document> m_document;
    QString m_html;
    qreal m_scrollY = 0;
    QHash<QUrl, Picture> m_pictures;
    bool m_inRelayout = false;
    bool m_relayoutQueued = false;
};

} // namespace tavik
