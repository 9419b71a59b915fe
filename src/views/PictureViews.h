#pragma once

#include "VideoView.h"

#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// What the picture views compute from an address or a width, for QML.
class PictureViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PictureViews(QObject *parent = nullptr) : QObject(parent) {}

    // Empty unless http or https.
    Q_INVOKABLE QUrl loadableUrl(const QString &address) const;
    // The decode width of a picture `logicalWidth` wide in `item`'s window; 0 for none.
    Q_INVOKABLE int decodeWidth(QQuickItem *item, double logicalWidth) const;

    // A title (a VideoInfo) as the cards and posters read it; an empty one
    // for anything else.
    Q_INVOKABLE tavik::VideoView videoView(const QVariant &video) const
    {
        return video.canConvert<VideoInfo>() ? VideoView{video.value<VideoInfo>()} : VideoView{};
    }
};

} // namespace tavik
