#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Stacks its children from top to bottom, each stretched to the column's
// width; the column is as tall as its visible children.
class FullWidthColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
public:
    explicit FullWidthColumn(QQuickItem *parent = nullptr);
    ~FullWidthColumn() override;

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void relayout();
    void watch(QQuickItem *child);

    qreal m_spacing = 0;
    bool m_inLayout = false;
};

} // namespace tavik
