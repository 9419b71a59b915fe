#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Draws the first `length` characters of a plain-text TextEdit in `color`:
// a comment's "回复@name：" before its text, in one paragraph, without
// reading the comment as markup.
class DimmedPrefix : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY changed FINAL)
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY changed FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
public:
    explicit DimmedPrefix(QObject *parent = nullptr) : QObject(parent) {}

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    int length() const { return m_length; }
    void setLength(int length);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void changed();

private:
    void apply();

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_contents;
    int m_length = 0;
    QColor m_color;
};

} // namespace tavik
