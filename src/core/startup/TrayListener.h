#pragma once

#include "platform/TrayHost.h"

#include <functional>
#include <vector>

namespace tavik {
namespace platform {
class WindowHost;
}

// The tray menu, in the order it is shown.
const std::vector<platform::TrayMenuItem> &trayMenuItems();

// Reacts to the tray icon and its menu.
class TrayListener {
public:
    TrayListener(platform::WindowHost &window, platform::TrayHost &tray,
                 std::function<void()> exitFn);

    // The numbers the tray gave the items of trayMenuItems().
    void setItemNumbers(std::vector<int> numbers) { m_numbers = std::move(numbers); }
    void onEvent(const platform::TrayEvent &event);

private:
    void showAndFocus();

    platform::WindowHost &m_window;
    platform::TrayHost &m_tray;
    std::function<void()> m_exit;
    std::vector<int> m_numbers;
};

} // namespace tavik
