/*
 * Drives a QSystemTrayIcon created on first use, so a desktop without a tray makes the first call
 * that needs the icon throw, not the constructor. Activations of the icon and clicks in the menu
 * both reach the one listener through dispatch. The numbers returned by setContextMenu are those
 * that MenuClick events carry.
 */
#include "platform/linux/QtTrayHost.h"

#include <QCursor>
#include <QFileInfo>
#include <stdexcept>

namespace tavik::platform {

QtTrayHost::QtTrayHost() = default;
QtTrayHost::~QtTrayHost() = default;

QSystemTrayIcon &QtTrayHost::icon()
{
    if (!m_icon) {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw std::runtime_error("no system tray is available on this desktop");
        m_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Only the press kinds are sent; other activations, such as a double
                             // or middle click, are dropped.
                             if (reason == QSystemTrayIcon::Trigger)
                                 dispatch({TrayEvent::Kind::LeftDown, -1});
                             else if (reason == QSystemTrayIcon::Context)
                                 dispatch({TrayEvent::Kind::RightDown, -1});
                         });
    }
    return *m_icon;
}

void QtTrayHost::dispatch(const TrayEvent &event)
{
    if (m_listener)
        m_listener(event);
}

void QtTrayHost::setIcon(const QString &iconPath)
{
    // QIcon takes a missing file without complaint, so the path is checked first.
    if (!QFileInfo(iconPath).isFile())
        throw std::runtime_error("tray icon file not found: " + iconPath.toStdString());
    icon().setIcon(QIcon(iconPath));
    icon().show();
}

void QtTrayHost::setToolTip(const QString &text) { icon().setToolTip(text); }

std::vector<int> QtTrayHost::setContextMenu(const std::vector<TrayMenuItem> &items)
{
    // Replacing the menu deletes the old one with its actions and their connections, and numbering
    // starts again at 1.
    m_menu = std::make_unique<QMenu>();
    std::vector<int> numbers;
    int next = 1;
    for (const TrayMenuItem &item : items) {
        // Separators use up a number too: "Open", separator, "Quit" get 1, 2, 3, and a click on
        // "Quit" reports 3.
        const int number = next++;
        numbers.push_back(number);
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.label);
        QObject::connect(action, &QAction::triggered, m_menu.get(),
                         [this, number] { dispatch({TrayEvent::Kind::MenuClick, number}); });
    }
    icon().setContextMenu(m_menu.get());
    return numbers;
}

void QtTrayHost::popUpContextMenu()
{
    // The menu handed to the icon is shown by Qt (or by the desktop itself)
    // on a right click; showing it here as well would show it twice.
    if (m_menu && !(m_icon && m_icon->contextMenu() == m_menu.get()))
        m_menu->popup(QCursor::pos());
}

void QtTrayHost::addListener(TrayListenerFn listener) { m_listener = std::move(listener); }
void QtTrayHost::removeListener() { m_listener = nullptr; }

void QtTrayHost::destroy()
{
    if (m_icon)
        m_icon->hide();
    // The listener is kept, so a later setIcon builds a new icon that still reports to it; the
    // menu has to be set again.
    m_icon.reset();
    m_menu.reset();
}

} // namespace tavik::platform
