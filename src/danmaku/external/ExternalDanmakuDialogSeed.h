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
    // The number of comments attached, or the failure (its text is the
    // message). It fails without attaching once playback moved on from the
    // episode that played when the dialog opened.
    std::function<QCoro::Task<int>(ExternalAnime, ExternalEpisode)> attach;
    std::function<void()> switchOff;
    // Called once the dialog is gone.
    std::function<void()> closed;
};

// Shows the dialog modally over the player.
using ExternalDanmakuDialogOpener = std::function<void(ExternalDanmakuDialogSeed)>;

// The program's dialog, registered by the screens above the player (an empty
// opener removes it); a session built without an opener of its own uses it.
// Main thread only.
void setExternalDanmakuDialogOpener(ExternalDanmakuDialogOpener opener);
const ExternalDanmakuDialogOpener &registeredExternalDanmakuDialogOpener();

} // namespace tavik
