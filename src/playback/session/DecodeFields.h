#pragma once

#include "time/OneShotTimer.h"

#include <QFuture>
#include <QString>
#include <optional>

namespace tavik {

// Decoding, the decode guide and enhancement, besides what the UI state
// already holds (decode mode, prompt dismissed, guide available and showing,
// enhancement mode and frame interpolation).
struct DecodeFields {
    // Pipeline changes run one after the other.
    QFuture<void> pipelineChain = QtFuture::makeReadyFuture();
    // The last "hwdec-current" seen.
    std::optional<QString> hwdecCurrent;
    OneShotTimer hwdecCheckTimer;
    bool hwdecCheckBusy = false;
    bool altHwdecTried = false;
    bool decodeGuideShownOnce = false;
    OneShotTimer decodeGuideTimer;
};

} // namespace tavik
