#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace tavik::platform {

struct TrayMenuItem {
    QString key;   // empty for a separator
    QString label; // empty for a separator
    bool separator = false;
};

struct TrayEvent {
    enum class Kind { LeftDown, LeftUp, RightDown, RightUp, MenuClick };
    Kind kind = Kind::LeftDown;
    int itemNumber = -1; // for MenuClick: the number the tray gave the item
};

using TrayListenerFn = std::function<void(const TrayEvent &)>;

// The system tray icon. Calls that cannot be carried out throw std::runtime_error.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    virtual void setIcon(const QString &iconPath) = 0;
    virtual void setToolTip(const QString &text) = 0;
    // Returns the number the tray gave each item, in order.
    virtual std::vector<int> setContextMenu(const std::vector<TrayMenuItem> &items) = 0;
    virtual void popUpContextMenu() = 0;
    virtual void addListener(TrayListenerFn listener) = 0;
    virtual void removeListener() = 0;
    virtual void destroy() = 0;
};

} // namespace tavik::platform
