#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// The icon fonts the program ships (Material Icons and Lucide), added to the
// application's fonts on first use. Each family is the font's own name, or
// the name it is known by when the shipped file could not be added (an
// installed copy may still serve).
class IconFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString material READ materialFamily CONSTANT FINAL)
    Q_PROPERTY(QString lucide READ lucideFamily CONSTANT FINAL)
public:
    static IconFonts *create(QQmlEngine *, QJSEngine *);

    // Adds both fonts (once); the start-up calls it before the first view.
    static void load();
    static QString materialFamily();
    static QString lucideFamily();
    // Both fonts were added from the program's own files.
    static bool shipped();
    // The Material Icons glyph at `codePoint`, or `fallback` when the font
    // has none there.
    Q_INVOKABLE static QString materialGlyph(uint codePoint, const QString &fallback);

private:
    using QObject::QObject;
};

} // namespace tavik
