/*
 * Gives QML a stateless singleton to ask for grid columns, card heights and the total height of a
 * grid.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The catalogue grids' geometry, for QML.
class CatalogViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The parent defaults to null so that the QML engine can default-construct the singleton.
    explicit CatalogViews(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE int gridColumns(double width) const;
    Q_INVOKABLE double posterHeight(double cardWidth) const;
    Q_INVOKABLE double cardHeight(double cardWidth) const;
    Q_INVOKABLE double hoverPosterHeight(double cardWidth) const;
    Q_INVOKABLE double gridHeight(int count, double width) const;
};

} // namespace tavik
