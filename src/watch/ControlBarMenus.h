#pragma once

#include "playback/source/QualityOption.h"
#include "playback/ui/PlayerUiSlices.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Options in list order whose trimmed label is not empty and not seen
// before; each keeps its own label.
QList<QualityOption> dedupeQualityOptions(const QList<QualityOption> &options);

// Sideways shift that keeps a panel `width` wide, centred over an anchor
// whose centre is at `anchorCenterX` (window coordinates), 12 px inside a
// window `windowWidth` wide; the left edge wins in a window narrower than
// the panel. 0 when the width or the window's width is not above 0.
double popoverShiftX(double width, double windowWidth, double anchorCenterX, double offsetX);

// What the control bar's list menus show, built from their slices. Each
// menu's options are maps with value, label, selected, vip and header.
class ControlBarMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QVariantList qualityOptions(const tavik::QualityMenuSlice &slice);
    // A VIP-only option is the one playing.
    Q_INVOKABLE static bool hasVipOptionSelected(const tavik::QualityMenuSlice &slice);

    Q_INVOKABLE static QVariantList speedOptions(double speed);
    Q_INVOKABLE static QString speedAnchorLabel(double speed);

    Q_INVOKABLE static QVariantList enhanceOptions(const QString &mode);
    Q_INVOKABLE static QString enhanceModeLabel(const QString &mode);
    // The mode a choice asks for, or "" when it asks for nothing.
    Q_INVOKABLE static QString enhanceChoice(const QString &value, const QString &current);

    Q_INVOKABLE static double shiftX(double width, double windowWidth, double anchorCenterX, double offsetX)
    {
        return popoverShiftX(width, windowWidth, anchorCenterX, offsetX);
    }
};

} // namespace tavik
