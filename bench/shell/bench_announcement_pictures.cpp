// Announcements with hostile pictures: twelve pictures of 5,600 × 5,600 pixels
// (a few kilobytes each on the wire) and one <img width=100000 height=100000>.
//  1. The body alone in a window of this process: the longest the main thread
//     was kept from its event loop while the pictures came in and were shown
//     (target: under 100 ms), and the time until all were shown.
//  2. The real program on the stand-in service, the same announcement shown
//     at its start: its resident memory at the start, at the peak and while
//     it is shown (target: under 400 MB), first with the announcement's text
//     alone, for comparison.
//   bench_announcement_pictures [--program PATH]
#include "AppProcess.h"
#include "PictureServer.h"
#include "ProcessMemory.h"
#include "RootView.h"
#include "AnnouncementHtmlView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace tavik;
using namespace tavik::test;

namespace {

// Gives thirteen pictures, each under its own path: twelve huge ones and one whose claimed size is
// far beyond its real pixels. Both measurements wait for exactly 13 and main registers the same
// paths with the server, so all of them must change together.
QString hostileBody(const PictureServer &server)
{
    QString html = QStringLiteral("<p>本周新番导视，请查收。</p>");
    for (int i = 0; i < 12; ++i)
        html += QStringLiteral("<p><img src=\"%1\"></p>").arg(server.url(QStringLiteral("/huge-%1.png").arg(i)).toString());
    html += QStringLiteral("<p><img width=100000 height=100000 src=\"%1\"></p><p>文字应保持清晰。</p>")
                .arg(server.url(QStringLiteral("/giant.png")).toString());
    return html;
}

// The longest gap between turns of the main thread's event loop while `done`
// does not hold, checked every 2 ms.
struct StallWatch {
    qint64 longestMs = 0;
    qint64 elapsedMs = 0;
    bool finished = false;
};

// Runs a nested event loop with a 2 ms timer and takes the longest time between two ticks. If one
// event keeps the thread for 60 ms, the next tick comes after it and reads about 60. The timer's
// own interval is part of each reading, and so is the time `done` takes.
StallWatch watchStalls(const std::function<bool()> &done, int limitMs)
{
    StallWatch watch;
    QElapsedTimer total;
    total.start();
    QElapsedTimer sinceLast;
    sinceLast.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        watch.longestMs = std::max(watch.longestMs, sinceLast.restart());
        if (done() || total.elapsed() > limitMs) {
            // Asked once more because the loop also ends on the time limit; finished stays false
            // only if the condition still does not hold then.
            watch.finished = done();
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    watch.elapsedMs = total.elapsed();
    return watch;
}

int inProcess(PictureServer &server)
{
    QQuickWindow window;
    window.resize(600, 700);
    QQmlComponent component(&RootView::engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AnnouncementBody.qml")));
    std::unique_ptr<QQuickItem> body(qobject_cast<QQuickItem *>(component.create()));
    if (!body) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    body->setParentItem(window.contentItem());
    body->setWidth(500);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const double before = bench::residentMiB(QCoreApplication::applicationPid());
    std::atomic<double> peak{before};
    std::atomic<bool> sampling{true};
    // A thread of its own keeps sampling while the main thread is held up, moments that a timer
    // there would miss. Once started it is the only writer of peak, so the separate load and store
    // lose nothing. No return may come before the join below: destroying a joinable std::thread
    // ends the process.
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max(peak.load(), bench::residentMiB(QCoreApplication::applicationPid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    body->setProperty("html", hostileBody(server));
    auto *view = body->findChild<AnnouncementHtmlView *>(QStringLiteral("announcement-html"));
    // The count is checked first because all_of holds for an empty list, which would end the wait
    // before a picture was asked for.
    const StallWatch watch = watchStalls([&] {
        const QList<QUrl> urls = view->requestedPictures();
        return urls.size() == 13 && std::all_of(urls.cbegin(), urls.cend(), [&](const QUrl &url) {
            return !view->picture(url).isNull();
        });
    }, 60000);
    // Scroll through it all, as a viewer would.
    QElapsedTimer scrolling;
    scrolling.start();
    qint64 longestScroll = 0;
    // Steps of 120 in a window 700 high make successive views overlap. grabWindow renders the
    // scene and reads it back before returning, so the time includes the read-back.
    for (qreal y = 0; y < view->implicitHeight(); y += 120) {
        view->setScrollY(y);
        QElapsedTimer frame;
        frame.start();
        window.grabWindow();
        longestScroll = std::max(longestScroll, frame.elapsed());
    }
    // Destroys the body and the view inside it, so `view` must not be used from here on. The wait
    // lets the event loop run pending deletions before memory is read again.
    body.reset();
    QTest::qWait(1500);
    sampling = false;
    sampler.join();
    const double after = bench::residentMiB(QCoreApplication::applicationPid());
    std::printf("in-process: all 13 pictures shown=%s in %lld ms; longest main-thread stall %lld ms (target < 100)\n",
                watch.finished ? "yes" : "no", watch.elapsedMs, watch.longestMs);
    std::printf("in-process: longest scrolled frame (grab) %lld ms; rss before %.0f MiB, peak %.0f MiB, "
                "after close %.0f MiB\n",
                longestScroll, before, peak.load(), after);
    return watch.finished ? 0 : 1;
}

// Returns 1 only if the program does not start or its boot line does not come in time; the memory
// target is printed, not enforced. The temporary folder is declared before the process, so the
// scenario file outlives the process object.
int inProgram(PictureServer &server, const QString &program, bool withPictures)
{
    QTemporaryDir dir;
    QJsonObject announcement{{QStringLiteral("title"), QStringLiteral("新番导视")},
                             {QStringLiteral("content"), withPictures ? hostileBody(server)
                                                                      : QStringLiteral("<p>本周新番导视，请查收。</p>")}};
    const QJsonObject scenario{{QStringLiteral("commands"),
                                QJsonObject{{QStringLiteral("app.get_affiche"),
                                             QJsonArray{QJsonObject{{QStringLiteral("data"),
                                                                     QJsonObject{{QStringLiteral("list"),
                                                                                  QJsonArray{announcement}}}}}}}}}};
    const QString scenarioPath = dir.filePath(QStringLiteral("scenario.json"));
    QFile file(scenarioPath);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(scenario).toJson());
    file.close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("TAVIK_DEVSERVICE_SCENARIO"), scenarioPath);
    AppProcess process(env, program);
    if (!process.start())
        return 1;
    if (!process.waitForAppLog([](const QStringList &lines) { return lines.join('\n').contains("BOOT runApp.ok"); }, 60000))
        return 1;
    const qint64 pid = process.process().processId();
    const double before = bench::residentMiB(pid);
    double peak = before;
    QElapsedTimer t;
    t.start();
    // The server may already have counted requests from the measurement before, so only the rise
    // matters. With 13 so far, the loop below waits for 26 or for 30 seconds; without pictures it
    // is skipped.
    const int served = server.requests();
    // The announcement shows 2 s after the start; then its 13 pictures come.
    while (t.elapsed() < 30000 && withPictures && server.requests() < served + 13) {
        QTest::qWait(5);
        peak = std::max(peak, bench::residentMiB(pid));
    }
    QElapsedTimer settle;
    settle.start();
    // A request is not yet a shown picture: this span takes in what follows the last one, and in
    // the text-only run the announcement's delay too.
    while (settle.elapsed() < 8000) {
        QTest::qWait(5);
        peak = std::max(peak, bench::residentMiB(pid));
    }
    const double shown = bench::residentMiB(pid);
    std::printf("program, %s: pictures fetched %d; rss at start %.0f MiB, peak %.0f MiB (target < 400), "
                "while shown %.0f MiB\n",
                withPictures ? "hostile announcement" : "same announcement without pictures", server.requests() - served,
                before, peak, shown);
    process.stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QString program = AppProcess::executable();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--program"))
            program = args[++i];
    }
    PictureServer server;
    // At four bytes a pixel, one such picture unpacks to 5600 × 5600 × 4 = 125,440,000 bytes,
    // about 120 MiB. Twelve at full size would take some 1.4 GiB, far over the 400 MB target.
    const QByteArray huge = PictureServer::flatPng(QSize(5600, 5600));
    for (int i = 0; i < 12; ++i)
        server.add(QStringLiteral("/huge-%1.png").arg(i), huge);
    server.add(QStringLiteral("/giant.png"), PictureServer::flatPng(QSize(800, 800), QColor(0xD5, 0x7B, 0x3A)));
    std::printf("picture on the wire: %lld bytes for 5600 x 5600 pixels\n", qint64(huge.size()));
    const int a = inProcess(server);
    const int b = inProgram(server, program, false);
    const int c = inProgram(server, program, true);
    return a || b || c;
}
