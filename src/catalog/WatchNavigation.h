#pragma once

#include "views/VideoView.h"
#include "watch/WatchPageOpener.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// Registers the opener that pushes the watch page's route on the root
// navigator, unless another one (a test's) is registered already.
void installWatchPageRoute();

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
