#pragma once

#include <QByteArray>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tavik {

// The modules of one QR code, row by row; true is a dark module.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// The QR code of `content` at error-correction level L, its version chosen
// by the content; none for an empty content or one too long to encode.
std::optional<QrMatrix> encodeQrMatrix(const QString &content);

// Draws the QR code of a text: black square modules on white, filling the
// item without a margin of its own. Shared by every code the program shows
// (sign-in and payment); what it shows is never written anywhere.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged FINAL)
    // False when there is a content but no code could be made of it.
    Q_PROPERTY(bool encodable READ encodable NOTIFY contentChanged FINAL)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY contentChanged FINAL)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    const QString &content() const { return m_content; }
    void setContent(const QString &content);
    bool encodable() const { return m_content.isEmpty() || m_matrix.has_value(); }
    int moduleCount() const { return m_matrix ? m_matrix->size : 0; }

    void paint(QPainter *painter) override;

signals:
    void contentChanged();

private:
    QString m_content;
    std::optional<QrMatrix> m_matrix;
};

} // namespace tavik
