/*
 * Turns tray events into window and exit actions. A left press shows the window and a right press
 * opens the menu; a menu click carries only a number, which is looked up by position in m_numbers
 * and trayMenuItems().
 */
#include "startup/TrayListener.h"

#include "platform/WindowHost.h"

namespace tavik {

const std::vector<platform::TrayMenuItem> &trayMenuItems()
{
    static const std::vector<platform::TrayMenuItem> items{
        {QStringLiteral("show"), QStringLiteral("显示窗口"), false},
        {QString(), QString(), true},
        {QStringLiteral("exit"), QStringLiteral("退出"), false},
    };
    return items;
}

TrayListener::TrayListener(platform::WindowHost &window, platform::TrayHost &tray,
                           std::function<void()> exitFn)
    : m_window(window), m_tray(tray), m_exit(std::move(exitFn))
{
}

void TrayListener::showAndFocus()
{
    // Restored first, so that show and focus act on a window that is no longer minimized.
    if (m_window.isMinimized())
        m_window.restore();
    m_window.show();
    m_window.focus();
}

void TrayListener::onEvent(const platform::TrayEvent &event)
{
    using Kind = platform::TrayEvent::Kind;
    switch (event.kind) {
    case Kind::LeftDown:
        showAndFocus();
        return;
    case Kind::RightDown:
        m_tray.popUpContextMenu();
        return;
    case Kind::LeftUp:
    case Kind::RightUp:
        // The press has already acted, so the release does nothing.
        return;
    case Kind::MenuClick:
        break;
    }
    const auto &items = trayMenuItems();
    // With numbers 5, 6, 7 a click on 7 is index 2, the "exit" item. Bounded by both lists, so
    // before setItemNumbers a click does nothing.
    for (size_t i = 0; i < m_numbers.size() && i < items.size(); ++i) {
        if (m_numbers[i] != event.itemNumber)
            continue;
        if (items[i].key == QLatin1String("show"))
            showAndFocus();
        else if (items[i].key == QLatin1String("exit"))
            m_exit();
        return;
    }
}

} // namespace tavik
