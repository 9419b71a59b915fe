#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The text of one input of a dialog, owned by the dialog's state object so
// that it survives switching forms and views; the field shows and edits it.
class LoginTextInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Inputs belong to their dialog's state object.")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged();
    }
    // Overwrites the held characters before letting them go (passwords, codes).
    void clear()
    {
        m_text.fill(QLatin1Char(' '));
        m_text.clear();
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace tavik
