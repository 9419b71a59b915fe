#pragma once

#include "playback/session/DanmakuFields.h"

namespace tavik {

// Takes every outside comment out of the buckets (dropping buckets left
// empty), lowers the total by their number (never below 0) and forgets their
// keys, so the same comments can be added again later. Returns how many were
// removed.
int purgeExternalDanmaku(DanmakuFields &fields);

} // namespace tavik
