#pragma once

#include "MainShellState.h"
#include "time/OneShotTimer.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace tavik {

// The header bar's state: the red dot of the silent update check (3 s after
// the header is set up) and the actions that leave the header for a dialog.
class HeaderBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tavik::MainShellState *shell READ shell WRITE setShell NOTIFY shellChanged FINAL)
    // The header's own item: the context its dialogs open near.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged FINAL)
public:
    static constexpr std::chrono::milliseconds kUpdateCheckDelay{3000};
    static constexpr double kSearchBoxMinWidth = 120;
    static constexpr double kSearchBoxMaxWidth = 360;

    explicit HeaderBarState(QObject *parent = nullptr);
    ~HeaderBarState() override;

    MainShellState *shell() const { return m_shell; }
    void setShell(MainShellState *shell);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    bool updateAvailable() const { return m_updateAvailable; }
    bool hasPendingUpdateCheck() const { return m_updateCheckTimer.isActive(); }

    // The search box's width in a search area `available` px wide: none
    // (0) under 120 px, else all of it up to 360 px.
    static double searchBoxWidthFor(double available);
    Q_INVOKABLE double searchBoxWidth(double available) const { return searchBoxWidthFor(available); }

    // Opens the login dialog; a sign-in goes to the shell.
    Q_INVOKABLE void openLoginDialog();
    Q_INVOKABLE void openSettingsDialog();
    Q_INVOKABLE void openUpdateDialog();

    void setUp();
    void tearDown();

    void classBegin() override {}
    void componentComplete() override { setUp(); }

signals:
    void shellChanged();
    void viewChanged();
    void updateAvailableChanged();

private:
    QCoro::Task<> checkForUpdateSilently();
    void setUpdateAvailable(bool available);

    QPointer<MainShellState> m_shell;
    QPointer<QQuickItem> m_view;
    bool m_updateAvailable = false;
    bool m_mounted = false;
    OneShotTimer m_updateCheckTimer;
};

} // namespace tavik
