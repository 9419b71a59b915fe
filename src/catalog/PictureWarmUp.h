#pragma once

#include <QList>
#include <QUrl>

class QQuickItem;

namespace tavik {

// After the next frame of `view`'s window, and only while the view is still
// shown, fetches each picture into the picture cache at the decode width of
// the window's width: views that show them across the window then find them
// there. Failures are dropped.
void warmPicturesAfterNextFrame(QQuickItem *view, QList<QUrl> pictures);

// Whether the item is in a window and visible.
bool isItemShown(const QQuickItem *view);

} // namespace tavik
