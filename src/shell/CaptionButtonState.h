#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The state of one of the header's window buttons. The maximize button
// follows the window's maximised state so it can show the restore icon.
class CaptionButtonState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged FINAL)
public:
    enum Kind { Minimize, Maximize, Close };
    Q_ENUM(Kind)

    explicit CaptionButtonState(QObject *parent = nullptr);
    ~CaptionButtonState() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool isMaximized() const { return m_maximized; }

    // "_WindowDotKind.minimize", "_WindowDotKind.maximize", "_WindowDotKind.close".
    static QString kindText(Kind kind);

    // The click: the close flow (given the button as its context), the
    // maximise toggle or the minimise.
    Q_INVOKABLE void activate(QQuickItem *context);
    // Reads the window's maximised state again.
    Q_INVOKABLE void refreshCaptionMaximizeState();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void kindChanged();
    void maximizedChanged();

private:
    void listen();
    void stopListening();
    void setMaximized(bool maximized);

    Kind m_kind = Minimize;
    bool m_maximized = false;
    bool m_complete = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tavik
