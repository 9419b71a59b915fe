#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// What the side-panel tabs that load for one title share: the title's id,
// a set-up that runs once (when the QML component completes, or when the
// owner asks), and a new id after set-up, on which the tab forgets what it
// showed of the old title and loads again. Main thread only.
class SidePanelVideoModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY videoIdChanged FINAL)
public:
    QString videoId() const { return m_videoId; }
    // Another title: nothing more before set-up, else `videoChanged`.
    void setVideoId(const QString &id);
    // The first call runs `started`; later ones do nothing.
    void setUp();

    void classBegin() override {}
    void componentComplete() override { setUp(); }

signals:
    void videoIdChanged();

protected:
    explicit SidePanelVideoModel(QString videoId, QObject *parent = nullptr);

    // The tab's first loads.
    virtual void started() {}
    // The id changed after set-up.
    virtual void videoChanged() {}

private:
    QString m_videoId;
    bool m_setUp = false;
};

} // namespace tavik
