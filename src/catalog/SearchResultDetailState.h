#pragma once

#include "views/VideoView.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace tavik {

// A search hit's detail card: shows the list item until its full detail
// has loaded (once, when the card is first shown), then the merged title,
// with the texts and episode chips the card reads.
class SearchResultDetailState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tavik::VideoView item READ item WRITE setItem NOTIFY itemChanged FINAL)
    Q_PROPERTY(tavik::VideoView video READ video NOTIFY videoChanged FINAL)
    Q_PROPERTY(bool detailLoaded READ detailLoaded NOTIFY videoChanged FINAL)
    // Type, year, area and remark joined by " · ".
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY videoChanged FINAL)
    Q_PROPERTY(QString director READ director NOTIFY videoChanged FINAL)
    Q_PROPERTY(QString actors READ actors NOTIFY videoChanged FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY videoChanged FINAL)
    Q_PROPERTY(QStringList lineLabels READ lineLabels NOTIFY videoChanged FINAL)
    // The first line's episodes: {label, name, vip}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY videoChanged FINAL)
public:
    // Paid titles show the VIP badge from the seventh chip on.
    static constexpr int kFreeChips = 6;

    explicit SearchResultDetailState(QObject *parent = nullptr);

    VideoView item() const { return m_item; }
    void setItem(const VideoView &item);
    VideoView video() const { return VideoView{m_video}; }
    bool detailLoaded() const { return m_detailLoaded; }
    QString subtitle() const;
    QString director() const;
    QString actors() const;
    QString summary() const;
    QStringList lineLabels() const;
    QVariantList chips() const;

    // "立即播放": the watch page settles line and episode itself.
    Q_INVOKABLE void play() const;
    // The chip at `index` of the first line.
    Q_INVOKABLE void openEpisode(int index) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void itemChanged();
    void videoChanged();

private:
    QCoro::Task<> loadDetail();

    VideoView m_item;
    VideoInfo m_video;
    bool m_started = false;
    bool m_complete = false;
    bool m_detailLoaded = false;
};

} // namespace tavik
