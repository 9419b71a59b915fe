#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The comment being typed in the danmaku bar and whether its field holds
// the keyboard. It belongs to the player view, not to the bar, so the text
// survives while the bar hides or is laid out anew. `hasText` (the text,
// trimmed, is not empty) notifies only when it flips.
class DanmakuInputController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player view owns the danmaku input.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged FINAL)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged FINAL)
public:
    using QObject::QObject;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool hasText() const { return m_hasText; }
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    // Empty text, as after a comment was sent.
    Q_INVOKABLE void clear() { setText(QString()); }

signals:
    void textChanged();
    void hasTextChanged();
    void focusedChanged();

private:
    QString m_text;
    bool m_hasText = false;
    bool m_focused = false;
};

} // namespace tavik
