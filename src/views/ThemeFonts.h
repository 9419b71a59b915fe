#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The theme's font families, for the views and for text drawn in C++.
class ThemeFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ textFamily CONSTANT FINAL)
    Q_PROPERTY(QString icon READ iconFamily CONSTANT FINAL)
public:
    explicit ThemeFonts(QObject *parent = nullptr) : QObject(parent) {}

    // The theme's family, else the CJK family Linux desktops ship.
    static QString textFamily();
    static QString iconFamily();
};

} // namespace tavik
