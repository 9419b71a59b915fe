#include "PictureWarmUp.h"

#include "views/PictureCache.h"
#include "models/DisplayFormat.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace tavik {

bool isItemShown(const QQuickItem *view) { return view && view->window() && view->isVisible(); }

void warmPicturesAfterNextFrame(QQuickItem *view, QList<QUrl> pictures)
{
    if (!isItemShown(view) || pictures.isEmpty())
        return;
    QQuickWindow *window = view->window();
    QPointer<QQuickItem> guard(view);
    // After the frame that shows the data, so the first picture on screen
    // is not held up by the others.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, view,
        [guard, pictures] {
            if (!isItemShown(guard))
                return;
            const int width = computeDecodeWidth(guard, guard->window()->width()).value_or(0);
            if (width <= 0)
                return;
            for (const QUrl &url : pictures) {
                if (!url.isEmpty())
                    PictureCache::instance().warm(url, width);
            }
        },
        Qt::SingleShotConnection);
    window->update();
}

} // namespace tavik
