#include "UnfocusOnOutsidePress.h"

#include <QCoreApplication>
#include <QPointerEvent>
#include <QQuickWindow>

namespace tavik {

UnfocusOnOutsidePress::UnfocusOnOutsidePress(QObject *parent) : QObject(parent)
{
    // On the application, not the window: the controls' overlay filters the
    // window's presses itself and hands them on without them passing any
    // later window filter.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

UnfocusOnOutsidePress::~UnfocusOnOutsidePress() = default;

void UnfocusOnOutsidePress::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

bool UnfocusOnOutsidePress::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::TouchBegin)
        return false;
    if (!m_item || watched != m_item->window() || !m_item->hasActiveFocus())
        return false;
    auto *press = static_cast<QPointerEvent *>(event);
    if (press->pointCount() == 0)
        return false;
    const QPointF at = m_item->mapFromScene(press->point(0).scenePosition());
    if (!m_item->contains(at))
        m_item->setFocus(false);
    return false;
}

} // namespace tavik
