#pragma once

#include "WatchPageActions.h"
#include "WatchPageController.h"
#include "WatchPageOpener.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

// Fetches a title's detail ("catalog.get_video_detail"); none when the reply had none.
using VideoDetailFetcher = std::function<QCoro::Task<std::optional<VideoInfo>>(QString id)>;

// The watch page's state object: it makes the controller from the page's
// request, loads the title's detail (at once, and again on retry) and is
// told by the navigator whether another page covers it. Each detail load is
// numbered: only the newest one's result is applied.
class WatchPageState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by openWatchPage.")
    Q_PROPERTY(tavik::WatchPageController *controller READ controller CONSTANT FINAL)
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged FINAL)
    // The favourite and feedback actions of the info row.
    Q_PROPERTY(tavik::WatchPageActions *actions READ actions CONSTANT FINAL)
public:
    static constexpr auto kNoDetailText = u"详情接口没有返回播放数据";

    // `fetch` empty: the catalogue facade's.
    WatchPageState(const WatchPageRequest &request, platform::WindowHost *window = nullptr,
                   VideoDetailFetcher fetch = {}, QObject *parent = nullptr);
    ~WatchPageState() override;

    WatchPageController *controller() const { return m_controller.get(); }
    WatchPageActions *actions() const { return m_actions.get(); }
    bool covered() const { return m_covered; }
    void setCovered(bool covered);
    bool isClosed() const { return m_closed; }

    // Set-up: the first load, without the loading flag.
    void setUp();
    // The side panel's "重试".
    Q_INVOKABLE void retry();
    // The back and close buttons: the route goes; the controller is released.
    Q_INVOKABLE void close();
    QCoro::Task<void> loadWatchDetail(bool showLoading = true);

signals:
    void coveredChanged();
    // The page asks its route to be popped.
    void closeRequested();

private:
    // The page's views bind to the controller, and some of them (a
    // Repeater's delegates, a Loader's item) are deleted only when the event
    // loop next runs, after the page and this state: the controller goes
    // after them, so no view ever reads a controller that is gone.
    struct DeleteLater {
        void operator()(QObject *object) const { object->deleteLater(); }
    };
    std::unique_ptr<WatchPageController, DeleteLater> m_controller;
    std::unique_ptr<WatchPageActions> m_actions;
    VideoDetailFetcher m_fetch;
    int m_loadNumber = 0;
    bool m_covered = false;
    bool m_closed = false;
};

} // namespace tavik

