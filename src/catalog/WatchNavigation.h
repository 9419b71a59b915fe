#pragma once

#include "VideoView.h"
#include "models/CatalogModels.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// What opening a title's watch page asks for.
struct WatchPageRequest {
    VideoInfo video;
    std::optional<QString> line;
    std::optional<int> episodeNumber;
    std::optional<QString> episodeName;
};

using WatchPageOpener = std::function<void(const WatchPageRequest &)>;

// The one way the catalogue opens a title. The watch page registers how it
// opens; until it has, a request is only written to the diagnostics.
void setWatchPageOpener(WatchPageOpener opener);
void openWatchPage(const VideoInfo &video, std::optional<QString> line = std::nullopt,
                   std::optional<int> episodeNumber = std::nullopt, std::optional<QString> episodeName = std::nullopt);

// The views' way to open a title.
class WatchNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static WatchNavigation *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void open(const tavik::VideoView &video);

private:
    explicit WatchNavigation(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace tavik
