#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// The few views the side panel shows but does not own, because they belong
// to the screens built above the watch page: a title's poster, a network
// picture, the failed-load view with its retry and the accent pill button.
// The layer that owns them registers a provider file (a QML object with
// Component properties of these names); each view is shown in a `ViewSlot`,
// which hands it its inputs (`args`) and takes its one action (`activated`).
// Without a provider the slots stay empty.
class WatchPanelViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // args: video (VideoInfo)
    Q_PROPERTY(QQmlComponent *poster READ poster CONSTANT FINAL)
    // args: url (text), size (logical width)
    Q_PROPERTY(QQmlComponent *picture READ picture CONSTANT FINAL)
    // args: title, helpText; activated: retry
    Q_PROPERTY(QQmlComponent *errorRetry READ errorRetry CONSTANT FINAL)
    // args: label, icon (a Material Icons glyph); activated: tap
    Q_PROPERTY(QQmlComponent *actionButton READ actionButton CONSTANT FINAL)
public:
    static WatchPanelViews *create(QQmlEngine *engine, QJSEngine *);
    static void setProvider(const QUrl &url);

    QQmlComponent *poster() const { return load(), m_poster; }
    QQmlComponent *picture() const { return load(), m_picture; }
    QQmlComponent *errorRetry() const { return load(), m_errorRetry; }
    QQmlComponent *actionButton() const { return load(), m_actionButton; }

private:
    using QObject::QObject;
    // Makes the provider in this object's engine, on first use.
    void load() const;

    mutable bool m_loaded = false;
    mutable QPointer<QQmlComponent> m_poster;
    mutable QPointer<QQmlComponent> m_picture;
    mutable QPointer<QQmlComponent> m_errorRetry;
    mutable QPointer<QQmlComponent> m_actionButton;
};

} // namespace tavik
