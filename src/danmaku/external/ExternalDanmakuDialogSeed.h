#pragma once

#include "models/ExternalDanmaku.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tavik {

// What the outside-comment dialog is opened with: where its search starts,
// the part being played, the current binding as it is at opening, and the
// player's attach and switch-off actions.
struct ExternalDanmakuDialogSeed {
    QString initialQuery;
    QString partLabel;
    int episodeNumber = 0; // 0: the part names no episode
    std::optional<ExternalAnime> boundAnime;
    std::optional<ExternalEpisode> boundEpisode;
    int boundCommentCount = 0;
    bool matched = false;
    // The number of comments attached, or the failure (its text is the message).
    std::function<QCoro::Task<int>(ExternalAnime, ExternalEpisode)> attach;
    std::function<void()> switchOff;
};

// Shows the dialog modally over the player.
using ExternalDanmakuDialogOpener = std::function<void(ExternalDanmakuDialogSeed)>;

} // namespace tavik
