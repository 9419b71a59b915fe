#pragma once

#include "ShellController.h"
#include "ShellServices.h"
#include "time/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavik {

// The state object of the main shell: owns the ShellController, follows the
// signed-in session, restores and saves the header opacity, starts the
// start-up work of the main window and answers the window's close request.
// Created in QML it sets itself up at once and tears down when destroyed.
class MainShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tavik::ShellController *controller READ controller NOTIFY controllerChanged FINAL)
public:
    static constexpr std::chrono::milliseconds kOpacitySaveDelay{250};
    static constexpr std::chrono::milliseconds kAnnouncementDelay{2000};
    static constexpr std::chrono::milliseconds kUserRefreshRetryDelay{30000};

    explicit MainShellState(QObject *parent = nullptr);
    explicit MainShellState(ShellServices services, QObject *parent = nullptr);
    ~MainShellState() override;

    void setUp();
    void tearDown();
    bool isMounted() const { return m_mounted; }

    ShellController *controller() const { return m_controller; }

    // Operations handed down through the layout.
    Q_INVOKABLE void openShellPage(const QString &name);
    // Reads the value as a fraction, shows it at once and saves it 250 ms
    // after the last change.
    Q_INVOKABLE void setHeaderOpacity(const QVariant &value);
    Q_INVOKABLE void leaveSearch();
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void openFilterPage(const tavik::FilterQuery &query);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void selectChannel(const QString &name, const QVariant &channelId);
    Q_INVOKABLE void refreshShell();
    void applySessionToShell(SessionPtr session);

    // Announcements on start: whether they were shown, and until when the
    // viewer snoozed them.
    bool announcementsLoaded() const { return m_announcementsLoaded; }
    void setAnnouncementsLoaded(bool loaded) { m_announcementsLoaded = loaded; }
    std::optional<QDateTime> announcementsSnoozedUntil() const { return m_announcementsSnoozedUntil; }
    void setAnnouncementsSnoozedUntil(std::optional<QDateTime> until) { m_announcementsSnoozedUntil = until; }

    // Arms the one retry of the start-up user refresh, 30 s later; at most
    // once per shell. Returns false when it was armed before.
    bool scheduleUserRefreshRetry(std::function<void()> retry);
    bool userRefreshRetryScheduled() const { return m_userRefreshRetryScheduled; }

    bool hasPendingOpacitySave() const;
    bool hasPendingAnnouncementTimer() const;

    void classBegin() override;
    void componentComplete() override {}

signals:
    void controllerChanged();

private:
    QCoro::Task<> loadShellHeaderOpacity();
    void onShellSessionChanged();
    void onShellWindowClose();
    void saveOpacityNow(double value);
    void flushPendingOpacitySave();

    ShellServices m_services;
    ShellController *m_controller = nullptr;
    bool m_mounted = false;
    bool m_tornDown = false;
    bool m_announcementsLoaded = false;
    std::optional<QDateTime> m_announcementsSnoozedUntil;
    std::unique_ptr<TimerHandle> m_opacitySaveTimer;
    std::unique_ptr<TimerHandle> m_announcementTimer;
    std::unique_ptr<TimerHandle> m_userRefreshRetryTimer;
    bool m_userRefreshRetryScheduled = false;
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_windowConnection;
};

// A fraction for the header opacity: a finite number, or a text that reads as
// one, clamped to 0..1; anything else is 0.
double readOpacityFraction(const QVariant &value);

} // namespace tavik
