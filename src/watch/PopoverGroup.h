#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The control bar's popovers share one of these: it names the popover whose
// panel shows, so that opening one closes the other at once.
class PopoverGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *active READ active WRITE setActive NOTIFY activeChanged FINAL)
public:
    using QObject::QObject;
    QObject *active() const { return m_active; }
    void setActive(QObject *active)
    {
        if (m_active == active)
            return;
        m_active = active;
        emit activeChanged();
    }

signals:
    void activeChanged();

private:
    QPointer<QObject> m_active;
};

} // namespace tavik
