#pragma once

#include <QQuickPaintedItem>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkReply;

namespace tavik {

// Lays out and paints an announcement's HTML. Qt's rich text runs no
// scripts; pictures come only from http and https addresses, fetched here
// into a process-wide cache (a relative or local address loads nothing);
// links are inert. The item's implicit height follows the laid-out text.
class AnnouncementHtmlView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged FINAL)
public:
    explicit AnnouncementHtmlView(QQuickItem *parent = nullptr);
    ~AnnouncementHtmlView() override;

    QString html() const { return m_html; }
    void setHtml(const QString &html);

    void paint(QPainter *painter) override;

    // Addresses whose pictures may be fetched.
    static bool isAllowedPictureUrl(const QUrl &url);
    // Pictures asked for so far, for tests.
    QList<QUrl> requestedPictures() const;

signals:
    void htmlChanged();
    void pictureLoaded();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    class Document;
    void relayout();
    void fetchPicture(const QUrl &url);
    void onPictureArrived(const QUrl &url);

    std::unique_ptr<Document> m_document;
    QString m_html;
};

} // namespace tavik
