#pragma once

#include "models/CatalogModels.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A title as the catalogue views read it: the title itself (handed on
// whole when it is opened) and the fields and pictures the cards show.
struct VideoView {
    Q_GADGET
    QML_VALUE_TYPE(videoView)
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString remark READ remark CONSTANT FINAL)
    Q_PROPERTY(QString summary READ summary CONSTANT FINAL)
    Q_PROPERTY(bool isCharge READ isCharge CONSTANT FINAL)
    Q_PROPERTY(QColor placeholderStart READ placeholderStart CONSTANT FINAL)
    Q_PROPERTY(QColor placeholderEnd READ placeholderEnd CONSTANT FINAL)
    Q_PROPERTY(QString posterUrl READ posterUrl CONSTANT FINAL)
    Q_PROPERTY(QString bannerUrl READ bannerUrl CONSTANT FINAL)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl CONSTANT FINAL)
    // The first three tags of the type text.
    Q_PROPERTY(QStringList tags READ tags CONSTANT FINAL)
public:
    VideoInfo video;

    QString id() const { return video.id; }
    QString name() const { return video.shownName(); }
    QString remark() const { return video.shownRemark(); }
    QString summary() const { return video.shownSummary(); }
    bool isCharge() const { return video.isCharge; }
    QColor placeholderStart() const { return video.placeholderStart(); }
    QColor placeholderEnd() const { return video.placeholderEnd(); }
    QString posterUrl() const;
    QString bannerUrl() const;
    QString thumbnailUrl() const;
    QStringList tags() const;

    bool operator==(const VideoView &) const = default;
};

QVariantList toVideoViews(const QList<VideoInfo> &videos);

} // namespace tavik

Q_DECLARE_METATYPE(tavik::VideoView)
