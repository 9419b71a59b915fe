#pragma once

#include "models/CatalogModels.h"

#include <QMetaType>
#include <QObject>
#include <QtQml/qqml.h>
#include <QString>
#include <optional>

namespace tavik {

// What the watch page plays: the title (the card's data, later merged with
// its detail), the line key and the episode name, the position to keep
// across a line switch, and whether the page still waits for the detail.
struct PlayTarget {
    Q_GADGET
    QML_VALUE_TYPE(playTarget)
    Q_PROPERTY(tavik::VideoInfo video MEMBER video FINAL)
    Q_PROPERTY(QString line MEMBER line FINAL)
    Q_PROPERTY(QString part MEMBER part FINAL)
    Q_PROPERTY(int startSeconds MEMBER startSeconds FINAL)
    Q_PROPERTY(bool autoStartPending MEMBER autoStartPending FINAL)
public:
    VideoInfo video;
    QString line;
    QString part;
    int startSeconds = 0;
    bool autoStartPending = false;

    bool operator==(const PlayTarget &) const = default;
};

// A copy of `target` with the given fields replaced; startSeconds is the
// given one, else 0: every copy that does not keep a position drops it.
struct PlayTargetChange {
    std::optional<VideoInfo> video;
    std::optional<QString> line;
    std::optional<QString> part;
    std::optional<int> startSeconds;
    std::optional<bool> autoStartPending;
};
PlayTarget copyPlayTarget(const PlayTarget &target, const PlayTargetChange &change);

inline const QString kPlaylistTab = QStringLiteral("播放列表");
inline const QString kDiscussionTab = QStringLiteral("讨论");
inline const QString kRecommendTab = QStringLiteral("为你推荐");

// The page's layout: side panel open, fullscreen, intro shown, side tab.
struct WatchPanelState {
    Q_GADGET
    QML_VALUE_TYPE(watchPanelState)
    Q_PROPERTY(bool panelOpen MEMBER panelOpen FINAL)
    Q_PROPERTY(bool fullscreen MEMBER fullscreen FINAL)
    Q_PROPERTY(bool introOpen MEMBER introOpen FINAL)
    Q_PROPERTY(QString tab MEMBER tab FINAL)
public:
    bool panelOpen = true;
    bool fullscreen = false;
    bool introOpen = false;
    QString tab = kPlaylistTab;

    bool operator==(const WatchPanelState &) const = default;
};

struct FavoriteState {
    Q_GADGET
    QML_VALUE_TYPE(favoriteState)
    Q_PROPERTY(bool favorited MEMBER favorited FINAL)
    Q_PROPERTY(bool busy MEMBER busy FINAL)
public:
    bool favorited = false;
    bool busy = false;

    bool operator==(const FavoriteState &) const = default;
};

struct DetailLoadState {
    Q_GADGET
    QML_VALUE_TYPE(detailLoadState)
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(bool hasError READ hasError FINAL)
    Q_PROPERTY(QString error READ errorText FINAL)
public:
    bool loading = false;
    std::optional<QString> error;

    bool hasError() const { return error.has_value(); }
    QString errorText() const { return error.value_or(QString()); }
    bool operator==(const DetailLoadState &) const = default;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::PlayTarget)
Q_DECLARE_METATYPE(tavik::WatchPanelState)
Q_DECLARE_METATYPE(tavik::FavoriteState)
Q_DECLARE_METATYPE(tavik::DetailLoadState)
