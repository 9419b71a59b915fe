#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Takes the keyboard focus from `item` when a press lands anywhere in its
// window outside it. It only watches the presses on their way to the window
// and never takes one, so whatever lies under the pointer gets the press as
// before (a text field elsewhere, a scroll bar, a tab).
class UnfocusOnOutsidePress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged FINAL)
public:
    explicit UnfocusOnOutsidePress(QObject *parent = nullptr);
    ~UnfocusOnOutsidePress() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

signals:
    void itemChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickItem> m_item;
};

} // namespace tavik
