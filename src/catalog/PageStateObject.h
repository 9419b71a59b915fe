#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The state object of a catalogue view that makes its loader itself: one
// turn of the event loop after the view is complete, once the shell (or the
// enclosing view) has given it its inputs, `setUp` runs.
class PageStateObject : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
public:
    explicit PageStateObject(QObject *parent = nullptr) : QObject(parent) {}

    // Makes the loader (which loads at once); nothing when it exists.
    virtual void setUp() = 0;

    void classBegin() override {}
    void componentComplete() override
    {
        QMetaObject::invokeMethod(this, [this] { setUp(); }, Qt::QueuedConnection);
    }
};

} // namespace tavik
