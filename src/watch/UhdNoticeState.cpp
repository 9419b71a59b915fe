#include "UhdNoticeState.h"

#include <algorithm>

namespace tavik {

UhdNoticeState::UhdNoticeState(QObject *parent) : QObject(parent)
{
    m_timer.start(kTick, [this] { tick(); });
}

UhdNoticeState::~UhdNoticeState() { m_timer.cancel(); }

void UhdNoticeState::tick()
{
    const bool last = m_secondsLeft <= 1;
    m_secondsLeft = std::clamp(m_secondsLeft - 1, 0, kCountdownSeconds);
    if (!last)
        m_timer.start(kTick, [this] { tick(); });
    emit secondsLeftChanged();
}

bool UhdNoticeState::confirm()
{
    if (m_secondsLeft >= 1)
        return false;
    emit confirmed();
    return true;
}

} // namespace tavik
