#pragma once

#include "settings/PlayerPreferences.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavik {

// Whether the system named by `osVersionText` needs the software-safe
// decoding pipeline: the last dotted "major.minor.build" triple in the text
// names a release before Windows 10 or a Windows 10 build up to 17133. No
// triple: false.
bool needsCompatibilityDecoding(const QString &osVersionText);
// The same for the running system.
bool needsCompatibilityDecoding();

// The compatibility decision of a player's set-up. Before any settings load
// or decode-mode save of this run (both cached values absent) the system
// decides; after one, a persisted compatibility flag or the cpu decode mode
// turns it on, and otherwise the system decides again.
bool compatibilityAtSetUp(std::optional<bool> cachedCompatibilityFlag,
                          std::optional<VideoDecodeMode> cachedDecodeMode,
                          const std::function<bool()> &systemNeedsCompatibility);

} // namespace tavik
