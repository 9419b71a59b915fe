#pragma once

#include "playback/ui/PlayerUiNotifiers.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tavik {

// One slice of the player's UI state for one view: `value` is the slice
// (a DanmakuLayerSlice, a DecodeGuideSlice, ...) and notifies only when the
// slice itself changed, so a view bound to it is rebuilt for its own
// changes only. `slice` names the projection: "danmakuLayer", "decodeGuide",
// "danmakuBar", "qualityMenu", "speedMenu", "enhanceMenu", "settingsMenu",
// "volume", "fullscreen".
class UiStateSelector : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavik::PlayerUiNotifiers *source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString slice READ slice WRITE setSlice NOTIFY sliceChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
public:
    using Projection = std::function<QVariant(const PlayerUiState &)>;

    explicit UiStateSelector(QObject *parent = nullptr);

    // The projection of a slice name; empty for a name that is none.
    static Projection projectionOf(const QString &slice);

    PlayerUiNotifiers *source() const { return m_source; }
    void setSource(PlayerUiNotifiers *source);
    QString slice() const { return m_slice; }
    void setSlice(const QString &slice);
    QVariant value() const { return m_value; }

signals:
    void sourceChanged();
    void sliceChanged();
    void valueChanged();

private:
    void recompute();

    QPointer<PlayerUiNotifiers> m_source;
    QString m_slice;
    Projection m_projection;
    QVariant m_value;
    QMetaObject::Connection m_connection;
};

} // namespace tavik
