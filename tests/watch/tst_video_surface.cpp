// The video surface with the real libmpv, on both render paths, playing the
// generated clip from the loopback server.
#include "AwaitTask.h"
#include "MediaFixture.h"
#include "SilentPlayerFactory.h"
#include "MediaPlayerFactory.h"
#include "MpvCore.h"
#include "TempDataDir.h"
#include "VideoPipeline.h"
#include "GlVideoItem.h"
#include "VideoSurface.h"
#include "playback/session/EnhanceChains.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QtTest>
#include <clocale>

using namespace tavik;
using namespace tavik::media;
using tavik::test::MediaFixture;

namespace {

// The share of pixels with a grey value above 40, from 0 to 1. Neither black nor the window's dark
// blue counts, as qGray gives 128 * 5 / 32 = 20 for the latter. An empty image gives 0 / 0, which
// is NaN and fails the callers' "> 0.5", so they try again.
double brightShare(const QImage &image)
{
    int bright = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) > 40)
                ++bright;
        }
    }
    return double(bright) / (img.width() * img.height());
}

// Distinct colours on a coarse grid: a picture, not a flat fill.
int distinctColours(const QImage &image)
{
    // Only the upper four bits of each channel are kept, so small decoding or scaling noise does
    // not count as a new colour.
    QSet<QRgb> seen;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // For 640 x 360 the steps are 22 and 40, which gives 17 rows of 16 samples. Below 16 pixels
    // the division gives 0, and without qMax the loop would not end.
    for (int y = 0; y < img.height(); y += qMax(1, img.height() / 16)) {
        for (int x = 0; x < img.width(); x += qMax(1, img.width() / 16))
            seen.insert(img.pixel(x, y) & 0xf0f0f0);
    }
    return seen.size();
}

// The mean grey difference per pixel, 0 for equal pictures and at most 255. Both are scaled to 64
// x 36 first, so a 640 x 360 screenshot can be held against a 320 x 180 frame. The tests compare
// two such results with each other and use no fixed limit, because scalers and decoders shift the
// values a little.
double difference(const QImage &a, const QImage &b)
{
    const QSize s(64, 36);
    const QImage x = a.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int j = 0; j < s.height(); ++j) {
        for (int i = 0; i < s.width(); ++i)
            sum += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j)));
    }
    return sum / (s.width() * s.height());
}

// The clip's picture at `seconds` (its first by default), as ffmpeg decodes it.
QImage referenceFrame(double seconds = 0)
{
    // The process id keeps test programs that run side by side from overwriting each other's file.
    const QString file = QDir::tempPath() + QStringLiteral("/tavik-surface-ref-%1.png").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-ss", QString::number(seconds, 'f', 3), "-i",
                       MediaFixture::instance().clipFile(), "-frames:v", "1", file});
    // The exit code is not looked at: when ffmpeg is missing or fails there is no file to load,
    // and the result is a null image.
    p.waitForFinished(30000);
    QImage img(file);
    // QImage has read the whole file by now, so it can go.
    QFile::remove(file);
    return img;
}

// A 640x360 window, shown, with a surface that fills it.
VideoSurface *showSurface(QQuickWindow &window)
{
    // Dark blue is neither bright nor black, so the bare window can be told from both the picture
    // and its bars.
    window.setColor(Qt::darkBlue);
    window.resize(640, 360);
    // The content item owns the surface. The tests still delete it themselves, once the controller
    // has been taken off it.
    auto *surface = new VideoSurface(window.contentItem());
    surface->setSize(QSizeF(640, 360));
    window.show();
    return surface;
}

// True for every scene graph that is not OpenGL. The tests ask once the window is exposed, when
// the scene graph is running.
bool softwareSceneGraph(QQuickWindow &w)
{
    return w.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL;
}
} // namespace

// The tests share one order. The window is exposed, a pipeline is made and its controller given to
// the surface, and the texture id is awaited; then the source options are applied and the clip is
// opened. At the end the surface lets go of the controller before the controller and then the
// player are disposed, so that nothing draws from a renderer that is going away.
class TestVideoSurface : public QObject {
    Q_OBJECT
    test::TempDataDir m_data;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so a clip or server that could
        // not be set up is reported once with its own text.
        QVERIFY2(MediaFixture::instance().errorText().isEmpty(), qPrintable(MediaFixture::instance().errorText()));
    }
    // A core can outlive the dispose() calls until its last holder lets go. Waiting here turns a
    // destroy that hangs into a failure.
    void cleanupTestCase() { QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(10))); }

    void playsAndShowsUprightPicture_data()
    {
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<int>("height");
        // The clip is 16:9, so 360 rows are filled exactly, while 480 leave 60 for a bar above and
        // another below.
        QTest::newRow("hardware flag on") << true << 360;
        QTest::newRow("hardware flag off") << false << 360;
        QTest::newRow("hardware, letterboxed") << true << 480;
        QTest::newRow("software, letterboxed") << false << 480;
    }
    void playsAndShowsUprightPicture()
    {
        QFETCH(bool, hardware);
        QFETCH(int, height);
        QQuickWindow window;
        window.setColor(Qt::darkBlue);
        window.resize(640, height);
        auto *surface = new VideoSurface(window.contentItem());
        surface->setSize(QSizeF(640, height));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        test::SilentPlayerFactory factory;
        QStringList log;
        // "auto-copy" has libmpv copy hardware-decoded frames back to main memory, where the
        // software path can draw them.
        VideoPipeline pipeline = createVideoPipeline(factory, hardware, hardware ? "auto-safe" : "auto-copy",
                                                     [&](const QString &l) { log << l; });
        surface->setController(pipeline.videoController.get());
        // The texture id appears once the render side is up, which happens some frames after the
        // controller is set. The options and the clip come after that.
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.videoController->textureId().has_value(), 10000);
        // The flag alone does not decide the path: without an OpenGL scene graph the surface draws
        // in software even with the flag on.
        const QString expectedPath = hardware && !softwareSceneGraph(window) ? "opengl" : "software";
        QCOMPARE(surface->renderPath(), expectedPath);

        QTemporaryDir cache;
        test::awaitTask(applyDirectSourceOptions(pipeline.player, pipeline.videoController,
                                                 {cache.path(), 32 << 20, !hardware, hardware, pipeline.hwdec},
                                                 [&](const QString &l) { log << l; }));
        // The pipeline writes to the same log, so the last line is the one that shows the options
        // went through.
        QVERIFY2(log.last().startsWith("DIRECT_SOURCE_OPTIONS demuxer-cache-dir="), qPrintable(log.join('\n')));
        auto &fx = MediaFixture::instance();
        // The Referer header goes along with the address because the loopback server asks for it.
        test::awaitTask(pipeline.player->open(fx.url("/clip.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, true));
        QTRY_VERIFY_WITH_TIMEOUT(surface->firstFrameShown(), 10000);
        // The controller reports the clip's own size, while the surface reports where the picture
        // lies in it: twice as large here, and 60 down in the 480 high window.
        QCOMPARE(pipeline.videoController->rect(), std::optional<QRectF>(QRectF(0, 0, 320, 180)));
        const QRectF picture(0, (height - 360) / 2, 640, 360);
        QCOMPARE(surface->videoRect(), picture);

        // Paused, the picture stands still, so grabs that are tried again see the same one.
        test::awaitTask(pipeline.player->pause());
        QImage shot;
        const auto grab = [&] {
            // A software window is read from the screen, an OpenGL one from its own frame. The
            // grab lands in `shot`, so the checks further down use the very image that passed.
            shot = softwareSceneGraph(window) ? window.screen()->grabWindow(window.winId()).toImage() : window.grabWindow();
            // Half the area bright rules out a blank picture, and six colours rule out a flat
            // fill.
            return brightShare(shot.copy(picture.toRect())) > 0.5 && distinctColours(shot) >= 6;
        };
        QTRY_VERIFY_WITH_TIMEOUT(grab(), 5000);
        const QString file = QStringLiteral("%1/video_surface_%2_%3_%4.png")
                                 .arg(QCoreApplication::applicationDirPath(), expectedPath, hardware ? "hw" : "sw")
                                 .arg(height);
        if (height > 360) {
            // The bars around the picture are the background's black.
            const QImage bars = shot.convertToFormat(QImage::Format_RGB32);
            // With 480 rows the bars cover 0 to 59 and 420 to 479, and all three points lie in
            // them.
            for (const QPoint p : {QPoint(320, 10), QPoint(10, height - 10), QPoint(630, 30)})
                QCOMPARE(QColor(bars.pixel(p)), QColor(Qt::black));
        }
        // Saved ahead of the comparison, so a failed run leaves its picture to look at.
        shot.save(file);
        qInfo().noquote() << "screenshot:" << file;

        const QImage ref = referenceFrame();
        QVERIFY(!ref.isNull());
        const QImage shown = shot.copy(picture.toRect());
        const double upright = difference(shown, ref);
        // An upside-down picture would pass the brightness and colour checks. Only being closer to
        // the reference than to its mirror image shows that it is upright.
        const double flipped = difference(shown, ref.mirrored(false, true));
        QVERIFY2(upright < flipped, qPrintable(QString("upright %1, flipped %2").arg(upright).arg(flipped)));

        surface->setController(nullptr);
        pipeline.videoController->dispose();
        pipeline.player->dispose();
        delete surface;
    }

    // The picture lies in the surface's box wherever its ancestors move it,
    // nothing is drawn outside that box (the window's colour stays there),
    // and a hidden surface draws nothing; on both paths. In the frame's
    // bottom left corner, playing, libmpv draws straight into the frame (what
    // the display shows is checked), and once paused, the frames without a
    // picture still show the last one.
    void drawsOnlyInItsBox_data()
    {
        // The box is 400 x 300 in a window of 640 x 480, so the origin (0, 180) puts its lower
        // edge at 480, in the bottom left corner.
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<bool>("coreProfile");
        QTest::newRow("hardware") << true << QPointF(40, 60) << false;
        QTest::newRow("software") << false << QPointF(40, 60) << false;
        QTest::newRow("hardware, in the bottom left corner") << true << QPointF(0, 180) << false;
        QTest::newRow("hardware, core profile") << true << QPointF(40, 60) << true;
    }
    void drawsOnlyInItsBox()
    {
        QFETCH(bool, hardware);
        QFETCH(QPointF, origin);
        QFETCH(bool, coreProfile);
        // One warning with these words fails the test, even when the picture looks right.
        QTest::failOnWarning(QRegularExpression("picture copy"));
        QQuickWindow window;
        if (coreProfile) {
            QSurfaceFormat format = QSurfaceFormat::defaultFormat();
            format.setVersion(3, 3);
            format.setProfile(QSurfaceFormat::CoreProfile);
            // The format has to be set before the window is shown, as its surface and context are
            // created from it.
            window.setFormat(format);
        }
        window.setColor(Qt::darkBlue);
        window.resize(640, 480);
        // The surface stays at (0, 0) in this holder, and only the holder is moved and hidden
        // later. That proves the surface follows its ancestors and not just its own position.
        // Deleting the holder deletes the surface too.
        auto *holder = new QQuickItem(window.contentItem());
        holder->setPosition(origin);
        auto *surface = new VideoSurface(holder);
        surface->setSize(QSizeF(400, 300));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (softwareSceneGraph(window)) {
            delete holder;
            QSKIP("needs the OpenGL scene graph");
        }
        test::SilentPlayerFactory factory;
        VideoPipeline pipeline = createVideoPipeline(factory, hardware, hardware ? "auto-safe" : "auto-copy", [](const QString &) {});
        surface->setController(pipeline.videoController.get());
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.videoController->textureId().has_value(), 10000);
        QCOMPARE(surface->renderPath(), QString(hardware ? "opengl" : "software"));
        QTemporaryDir cache;
        test::awaitTask(applyDirectSourceOptions(pipeline.player, pipeline.videoController,
                                                 {cache.path(), 32 << 20, !hardware, hardware, pipeline.hwdec},
                                                 [](const QString &) {}));
        auto &fx = MediaFixture::instance();
        test::awaitTask(pipeline.player->open(fx.url("/clip.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, true));
        QTRY_VERIFY_WITH_TIMEOUT(surface->firstFrameShown(), 10000);
        // The 320 x 180 clip in the 400 x 300 box: 400 x 225, bars above and below.
        QCOMPARE(surface->videoRect(), QRectF(0, 37.5, 400, 225));

        QImage shot;
        // Checks one frame with the box at `at`, in window coordinates, and keeps it in `shot` for
        // the comparisons after it.
        const auto pictureIn = [&](const QImage &frame, QPointF at) {
            shot = frame.convertToFormat(QImage::Format_RGB32);
            // The picture starts on half a row, so its edges may blend with the bars. Two pixels
            // are left off on each side.
            const QRect picture = QRectF(at + QPointF(0, 37.5), QSizeF(400, 225)).toRect().adjusted(2, 2, -2, -2);
            const QPoint bar = (at + QPointF(200, 10)).toPoint();
            // Two corners of the window, then one point 5 pixels outside each side of the box:
            // left, right, below and above.
            const QList<QPoint> outside = {QPoint(5, 5), QPoint(635, 475), (at + QPointF(-5, 150)).toPoint(),
                                           (at + QPointF(405, 150)).toPoint(), (at + QPointF(200, 305)).toPoint(),
                                           (at + QPointF(200, -5)).toPoint()};
            bool clear = true;
            // In the corner case the points to the left (x = -5) and below (y = 485) are outside
            // the window, and there is nothing there to check.
            for (const QPoint &p : outside)
                clear = clear && (!shot.rect().contains(p) || QColor(shot.pixel(p)) == QColor(Qt::darkBlue));
            return clear && QColor(shot.pixel(bar)) == QColor(Qt::black) && brightShare(shot.copy(picture)) > 0.5
                   && distinctColours(shot.copy(picture)) >= 6;
        };
        const auto pictureAt = [&](QPointF at) { return pictureIn(window.grabWindow(), at); };
        // Null on the software path, which has no such item; the checks on it below allow for
        // that.
        auto *picture = surface->findChild<GlVideoItem *>();
        const bool cornered = origin.x() == 0 && origin.y() + 300 == window.height();
        if (cornered) {
            QVERIFY(picture);
            // The count has to grow while the clip plays, or the straight path was not taken and
            // the check after it would prove nothing about it.
            QTRY_VERIFY_WITH_TIMEOUT(picture->framesDrawnStraight() >= 10, 5000);
            // A window grab renders a frame of its own. The screen shows what the straight drawing
            // really left there.
            const auto onDisplay = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
            QTRY_VERIFY2_WITH_TIMEOUT(pictureIn(onDisplay(), origin), "drawn straight: picture in its box, the window's colour around it", 5000);
        }
        // Paused where the clip's counter has moved on from its first
        // picture: the frames that follow show the picture paused on.
        const auto position = [&] { return test::awaitTask(pipeline.player->getProperty("time-pos")).toDouble(); };
        QTRY_VERIFY_WITH_TIMEOUT(position() >= 1.5, 5000);
        test::awaitTask(pipeline.player->pause());
        // Read after the pause has gone through, so it is the time of the picture that stays on
        // screen.
        const double pausedAt = position();
        QTRY_VERIFY2_WITH_TIMEOUT(pictureAt(holder->position()), "picture in its box, the window's colour around it", 5000);
        // Away from the corner libmpv must not draw into the frame itself, so the count is still
        // zero.
        if (picture && !cornered)
            QCOMPARE(picture->framesDrawnStraight(), 0);
        const QImage ref = referenceFrame(pausedAt);
        const QImage shown = shot.copy(QRectF(origin + QPointF(0, 37.5), QSizeF(400, 225)).toRect());
        const double paused = difference(shown, ref);
        // Being closer to the frame at the paused time than to the clip's first one rules out a
        // stale picture. This needs the second and a half of play above, which sets the two apart.
        QVERIFY2(paused < difference(shown, referenceFrame()), "the picture paused on, not an earlier one");
        QVERIFY(paused < difference(shown, ref.mirrored(false, true)));

        // An ancestor moves: the picture goes with it.
        holder->setPosition(QPointF(200, 120));
        // The box now spans (200, 120) to (600, 420). The old place has to show the window's
        // colour again.
        QTRY_VERIFY2_WITH_TIMEOUT(pictureAt(holder->position()), "picture moved with its ancestor", 5000);

        // Hidden: nothing of it is drawn.
        holder->setVisible(false);
        const auto onlyWindow = [&] {
            shot = window.grabWindow().convertToFormat(QImage::Format_RGB32);
            // The first point was in the picture and the other two in the upper and lower bar, so
            // neither may be left behind.
            for (const QPoint p : {QPoint(400, 250), QPoint(210, 130), QPoint(590, 400)}) {
                if (QColor(shot.pixel(p)) != QColor(Qt::darkBlue))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(onlyWindow(), "a hidden surface draws nothing", 5000);
        holder->setVisible(true);
        // The clip is still paused and no new picture comes, so the last one has to be drawn
        // again.
        QTRY_VERIFY2_WITH_TIMEOUT(pictureAt(holder->position()), "picture back once shown", 5000);

        surface->setController(nullptr);
        pipeline.videoController->dispose();
        pipeline.player->dispose();
        // The surface goes with its holder.
        delete holder;
    }

    // A clip draws one window frame for each of its pictures once other
    // motion over it has stopped (here an item moved at every display frame
    // for a second), not two: a frame asked for while frames ran must not
    // leave frames running behind it.
    void oneFramePerPictureAfterOtherMotionStops()
    {
        QQuickWindow window;
        auto *surface = showSurface(window);
        // It draws nothing itself; changing its x is enough to make the window draw frames.
        auto *mover = new QQuickItem(window.contentItem());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (softwareSceneGraph(window)) {
            delete surface;
            QSKIP("the frame pacing is the OpenGL path's");
        }
        test::SilentPlayerFactory factory;
        VideoPipeline pipeline = createVideoPipeline(factory, true, "auto-safe", {});
        surface->setController(pipeline.videoController.get());
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.videoController->textureId().has_value(), 10000);
        QTemporaryDir cache;
        test::awaitTask(applyDirectSourceOptions(pipeline.player, pipeline.videoController,
                                                 {cache.path(), 32 << 20, false, true, pipeline.hwdec}, {}));
        auto &fx = MediaFixture::instance();
        // This clip is added by main() and is not the one the other tests play.
        test::awaitTask(pipeline.player->open(fx.url("/pacing.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, true));
        QTRY_VERIFY_WITH_TIMEOUT(surface->firstFrameShown(), 10000);

        QPropertyAnimation motion(mover, "x");
        motion.setStartValue(0.0);
        motion.setEndValue(100.0);
        motion.setDuration(1000);
        motion.start();
        // Counting starts only after the motion has ended, because its own frames would hide the
        // ones left running.
        QTRY_COMPARE_WITH_TIMEOUT(motion.state(), QAbstractAnimation::Stopped, 5000);

        std::atomic<int> frames{0};
        // With a threaded render loop the signal comes from the render thread, and the direct
        // connection counts it right there. That is why the counter is atomic.
        connect(&window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        const auto pictureNumber = [&] {
            // The number is libmpv's estimate, so only the difference between two readings is
            // used.
            return test::awaitTask(pipeline.player->getProperty("estimated-frame-number")).toInt();
        };
        const int firstPicture = pictureNumber();
        // Reset after the first reading, as frames go on being drawn while that is awaited.
        frames = 0;
        // Two seconds of the clip, by its own pictures.
        QTRY_VERIFY_WITH_TIMEOUT(pictureNumber() >= firstPicture + 60, 10000);
        const int pictures = pictureNumber() - firstPicture;
        const int drawn = frames.load();
        // A quarter more is allowed for stray frames: 60 pictures may take 75 frames, while two
        // frames for each picture would make 120 and fail.
        QVERIFY2(drawn <= pictures * 5 / 4, qPrintable(QString("%1 frames for %2 pictures").arg(drawn).arg(pictures)));

        surface->setController(nullptr);
        pipeline.videoController->dispose();
        pipeline.player->dispose();
        delete surface;
    }

    // Our own enhancement shaders, loaded as a list the way the session does,
    // compile and run in libmpv's OpenGL renderer: the 320x180 clip in a
    // 640x360 window takes the 2x upscaler of the chain.
    void enhancementShadersRunInTheOpenGlPath()
    {
        QQuickWindow window;
        auto *surface = showSurface(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (softwareSceneGraph(window)) {
            delete surface;
            QSKIP("the shaders run in the OpenGL path only");
        }
        QTemporaryDir folder;
        // libmpv opens shaders by file path and can not read Qt's resources, so they are copied to
        // a real folder first.
        for (const QString &name : allShaderFiles())
            QVERIFY(QFile::copy(":/tavik/assets/shaders/" + name, folder.path() + "/" + name));

        test::SilentPlayerFactory factory;
        QStringList log;
        VideoPipeline pipeline = createVideoPipeline(factory, true, "auto-safe", [&](const QString &l) { log << l; });
        QStringList complaints;
        // Connected before the shaders are set, so that a message about loading them is not
        // missed.
        connect(pipeline.player.get(), &MediaPlayer::logMessage, this, [&](const LogMessage &m) {
            // The hardware decoders' probes fail here without a GPU; only the
            // renderer's complaints count.
            const QString text = m.text.toLower();
            const bool renderer = m.prefix.startsWith("vo") || m.prefix.startsWith("libmpv");
            // A message that names a shader or hook counts at whatever level it comes; others
            // count only as errors of the renderer.
            if (text.contains("shader") || text.contains("glsl") || text.contains("hook")
                || (renderer && (m.level == "error" || m.level == "fatal")))
                complaints << QString("[%1/%2] %3").arg(m.prefix, m.level, m.text.trimmed());
        });
        surface->setController(pipeline.videoController.get());
        QTRY_VERIFY_WITH_TIMEOUT(pipeline.videoController->textureId().has_value(), 10000);
        QCOMPARE(surface->renderPath(), QString("opengl"));
        QTemporaryDir cache;
        test::awaitTask(applyDirectSourceOptions(pipeline.player, pipeline.videoController,
                                                 {cache.path(), 32 << 20, false, true, pipeline.hwdec},
                                                 [&](const QString &l) { log << l; }));
        const QStringList chain = shaderPaths(folder.path(), shaderChainFor(EnhanceMode::Max));
        // Set before the clip is opened, so the first picture already goes through the chain.
        test::awaitTask(pipeline.player->setPropertyList("glsl-shaders", chain));
        // Reading the property back shows that the list arrived as seven entries and was not taken
        // as one long path.
        QCOMPARE(countShaderEntries(test::awaitTask(pipeline.player->getProperty("glsl-shaders"))), 7);

        auto &fx = MediaFixture::instance();
        test::awaitTask(pipeline.player->open(fx.url("/clip.mp4"), {{"Referer", QString::fromLatin1(MediaFixture::requiredReferer())}}, true));
        QTRY_VERIFY_WITH_TIMEOUT(surface->firstFrameShown(), 10000);
        const QRectF picture(0, 0, 640, 360);
        QImage shot;
        // The comma expression takes a new grab at every try and leaves the one that passed in
        // `shot`.
        QTRY_VERIFY_WITH_TIMEOUT((shot = window.grabWindow(), brightShare(shot.copy(picture.toRect())) > 0.5
                                                                  && distinctColours(shot) >= 6),
                                 5000);
        const QString file = QCoreApplication::applicationDirPath() + "/video_surface_enhanced.png";
        shot.save(file);
        qInfo().noquote() << "screenshot:" << file;
        // The upscaled picture is still the clip's, the right way up.
        const QImage ref = referenceFrame();
        // The clip plays on, so the shot need not be the first frame. Only which way up it is
        // closer gets compared.
        QVERIFY(difference(shot, ref) < difference(shot, ref.mirrored(false, true)));
        // Checked after a picture has been drawn, when the shaders have been compiled and run.
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));

        surface->setController(nullptr);
        pipeline.videoController->dispose();
        pipeline.player->dispose();
        delete surface;
    }
};

// The platform is chosen before the application object, which reads it when built, and the
// graphics API before the first window. Values already set in the environment win, so a run can be
// forced onto the software scene graph.
int main(int argc, char **argv)
{
    // Under an X server, use it: the offscreen platform has no OpenGL scene graph.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QQuickWindow::setGraphicsApi(qEnvironmentVariable("QT_QUICK_BACKEND") == "software" ? QSGRendererInterface::Software
                                                                                       : QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // On Unix the application's constructor takes the locale from the environment and would undo
    // an earlier call.
    std::setlocale(LC_NUMERIC, "C"); // libmpv needs it, after the application object exists
    // Registered ahead of the run, before initTestCase first asks the fixture for its state.
    MediaFixture::addClip(QStringLiteral("pacing"), 320, 180, 8);
    TestVideoSurface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_video_surface.moc"
