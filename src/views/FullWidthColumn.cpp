/*
 * Lays out visible children in one pass that sets their position and width and reads back their
 * height, then publishes the total as the implicit height. Added children are watched through
 * their signals, and those signals, a new column width, a new spacing and completion all lead to
 * the same pass.
 */
#include "FullWidthColumn.h"

namespace tavik {

FullWidthColumn::FullWidthColumn(QQuickItem *parent) : QQuickItem(parent) {}

FullWidthColumn::~FullWidthColumn()
{
    // The item's own destructor still unparents the children, and each one
    // then reports itself hidden: no relayout may run on a column that is no
    // longer one.
    for (QQuickItem *child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void FullWidthColumn::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing))
        return;
    m_spacing = spacing;
    emit spacingChanged();
    relayout();
}

void FullWidthColumn::watch(QQuickItem *child)
{
    connect(child, &QQuickItem::implicitHeightChanged, this, &FullWidthColumn::relayout);
    connect(child, &QQuickItem::heightChanged, this, &FullWidthColumn::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &FullWidthColumn::relayout);
}

void FullWidthColumn::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange && data.item) {
        watch(data.item);
        relayout();
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
        relayout();
    }
    QQuickItem::itemChange(change, data);
}

void FullWidthColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // The pass sets the implicit height, which can change the column's own height and come back
    // here; only a changed width calls for another layout.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        relayout();
}

void FullWidthColumn::componentComplete()
{
    QQuickItem::componentComplete();
    relayout();
}

void FullWidthColumn::relayout()
{
    // Setting a child's width may change its height and signal back into this method; the running
    // pass reads that height afterwards, so the nested call can be dropped.
    if (m_inLayout)
        return;
    m_inLayout = true;
    qreal y = 0;
    bool first = true;
    for (QQuickItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        // The gap goes before each visible child but the first: heights 20 and 30 with spacing 8
        // give y = 0 and 28 and a total of 58.
        if (!first)
            y += m_spacing;
        first = false;
        child->setX(0);
        child->setY(y);
        child->setWidth(width());
        y += child->height();
    }
    setImplicitHeight(y);
    m_inLayout = false;
}

} // namespace tavik

