#pragma once

#include <functional>

namespace tavik {

class PlayerLog;

// The host program's system cursor as the player last asked for it. The call
// to the host (the native fullscreen channel) is installed by the fullscreen
// code; until then a request is only logged as missing.
class NativeCursor {
public:
    // Shows (true) or hides the system cursor; reports its own failures.
    using Handler = std::function<void(bool visible)>;

    explicit NativeCursor(PlayerLog *log) : m_log(log) {}

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    bool hidden() const { return m_hidden; }
    // The cursor rule's outcome: on a change, remember it and tell the host.
    void applyHidden(bool hidden);
    // Shows the cursor again when the player had hidden it.
    void restoreCursorVisible();
    void setNativeCursorVisible(bool visible);

private:
    PlayerLog *m_log;
    Handler m_handler;
    bool m_hidden = false;
};

} // namespace tavik
