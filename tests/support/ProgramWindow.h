#pragma once

#include "AppProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>
#include <functional>

namespace tavik::test {

// The real program's window on the test's X display, driven with xdotool
// like a viewer's pointer.

inline QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The program's window: the one of 1280 × 760 that its process shows, with
// its X window id (empty when there is none).
inline QRect findProgramWindow(qint64 pid, QString *windowId = nullptr)
{
    const QStringList ids = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n');
    for (const QString &id : ids) {
        if (id.isEmpty())
            continue;
        QHash<QString, int> g;
        for (const QString &line : xdotool({"getwindowgeometry", "--shell", id}).split('\n'))
            g.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
        if (g.value("WIDTH") == 1280 && g.value("HEIGHT") == 760) {
            if (windowId)
                *windowId = id;
            return QRect(g.value("X"), g.value("Y"), 1280, 760);
        }
    }
    return {};
}

// Why this display cannot be driven like a viewer's (no X display, no
// xdotool); empty when it can.
inline QString missingProgramDriver()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("needs an X display (run under xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("needs xdotool");
    return {};
}

inline QImage grabProgramWindow(const QRect &window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
}

// Saved under build/tests/screens/.
inline void saveProgramScreen(const QImage &image, const QString &name)
{
    const QString dir = QStringLiteral(TAVIK_BUILD_BIN_DIR "/../tests/screens");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name);
}

// The mean grey level of `area` (every second pixel and row).
inline double meanLuma(const QImage &image, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); y += 2) {
        for (int x = area.left(); x <= area.right() && x < image.width(); x += 2) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

inline void movePointerTo(const QRect &window, QPoint at)
{
    xdotool({"mousemove", QString::number(window.x() + at.x()), QString::number(window.y() + at.y())});
}

// The display's one pointer goes back to the screen's far corner, where no
// test window lies: a pointer left resting over another test's window reaches
// it as real hover whenever windows come and go above it.
inline void parkPointer()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    xdotool({"mousemove", QString::number(screen.right()), QString::number(screen.bottom())});
}

inline void clickAt(const QRect &window, QPoint at)
{
    movePointerTo(window, at);
    xdotool({"click", "1"});
}

// Polls (real time: another process) until `pred` holds.
inline bool waitForProgram(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (pred())
            return true;
        QTest::qWait(100);
    }
    return pred();
}

// A started program's window once its start-up has run and the window has
// the keyboard focus (the program asks for it; clicks and keys before it has
// it may go nowhere); empty when it never showed.
inline QRect waitForProgramWindow(AppProcess &app)
{
    if (!app.waitForAppLog([](const QStringList &lines) { return lines.join('\n').contains("BOOT runApp.ok"); }))
        return {};
    QRect window;
    QString id;
    waitForProgram([&] { return !(window = findProgramWindow(app.process().processId(), &id)).isEmpty(); }, 15000);
    if (window.isEmpty())
        return {};
    if (!waitForProgram([&] { return xdotool({"getwindowfocus"}) == id; }, 5000)) {
        xdotool({"windowfocus", "--sync", id});
        if (xdotool({"getwindowfocus"}) != id)
            return {};
    }
    return window;
}

// The start-up announcement comes over the home page: waits for its load
// and closes it when it opened (its close button, the dialog centred in
// 1280 × 760). The click waits for the card to be drawn where it rests, and
// the announcement is closed once the card has gone from the screen. False
// when the load never ended or the card never came or went.
inline bool closeStartupAnnouncement(AppProcess &app, const QRect &window)
{
    const bool ended = app.waitForAppLog([](const QStringList &lines) {
        const QString text = lines.join('\n');
        return text.contains("HOME affiche.load.ok") || text.contains("HOME affiche.load.empty")
            || text.contains("HOME affiche.load.error");
    });
    if (!ended || !app.appLog().join('\n').contains("HOME affiche.load.ok"))
        return ended;
    // The card's light top edge, above its title, and its close button.
    const QRect cardTop(400, 151, 440, 8);
    const QRect closeButton(840, 165, 36, 36);
    QImage before;
    const bool shown = waitForProgram([&] {
        const QImage now = grabProgramWindow(window);
        const bool resting = meanLuma(now, cardTop) > 230 && !before.isNull()
            && now.copy(closeButton) == before.copy(closeButton);
        before = now;
        return resting;
    }, 15000);
    if (!shown)
        return false;
    clickAt(window, QPoint(858, 183));
    return waitForProgram([&] { return meanLuma(grabProgramWindow(window), cardTop) < 128; }, 10000);
}

} // namespace tavik::test
