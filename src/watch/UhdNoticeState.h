#pragma once

#include "time/OneShotTimer.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The countdown of the 4K notice: ten seconds from the moment the notice
// shows, one tick a second, before its button lets the viewer confirm.
// The countdown goes with the notice's content.
class UhdNoticeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY secondsLeftChanged FINAL)
public:
    static constexpr int kCountdownSeconds = 10;
    static constexpr std::chrono::milliseconds kTick{1000};

    explicit UhdNoticeState(QObject *parent = nullptr);
    ~UhdNoticeState() override;

    int secondsLeft() const { return m_secondsLeft; }
    bool ready() const { return m_secondsLeft <= 0; }
    bool countingDown() const { return m_timer.isActive(); }

    // The button: true (and `confirmed` is emitted) once the countdown is over.
    Q_INVOKABLE bool confirm();

signals:
    void secondsLeftChanged();
    void confirmed();

private:
    void tick();

    int m_secondsLeft = kCountdownSeconds;
    OneShotTimer m_timer;
};

// Gives the player's quality switch this page's 4K notice dialog, unless
// another one (a test's) is given already: it opens on the root navigator and
// a click beside it does not close it.
void installUhdNoticeDialog();

} // namespace tavik
