/*
 * Keeps a tray icon, its menu and one listener; destroy drops the first two.
 */
#pragma once

#include "platform/TrayHost.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

namespace tavik::platform {

// The tray host over QSystemTrayIcon. It fails where the desktop has no tray.
class QtTrayHost final : public TrayHost {
public:
    QtTrayHost();
    ~QtTrayHost() override;

    void setIcon(const QString &iconPath) override;
    void setToolTip(const QString &text) override;
    std::vector<int> setContextMenu(const std::vector<TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    void addListener(TrayListenerFn listener) override;
    void removeListener() override;
    void destroy() override;

private:
    // Creates the icon when there is none, or throws std::runtime_error without a tray. The
    // reference holds until destroy().
    QSystemTrayIcon &icon();
    void dispatch(const TrayEvent &event);

    std::unique_ptr<QSystemTrayIcon> m_icon;
    // Owned here because QSystemTrayIcon does not take ownership of its context menu.
    std::unique_ptr<QMenu> m_menu;
    TrayListenerFn m_listener;
};

} // namespace tavik::platform
