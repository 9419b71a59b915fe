// The software video item's render thread keeps the core until its render
// context is freed; once the item has gone, that thread may drop the core's
// last reference, so a wait for pending destroys (and the exit drain) must
// not end before it has.
#include "MpvCore.h"
#include "SwVideoItem.h"
#include "VideoRenderRelay.h"

#include <QtTest>
#include <atomic>
#include <semaphore>

using namespace tavik;
using namespace tavik::media;

namespace {
std::atomic<int> g_destroyed{0};
std::atomic<bool> g_freeing{false};
std::binary_semaphore g_freeRelease{0};
int g_context = 0;

mpv_handle *fakeHandle() { return reinterpret_cast<mpv_handle *>(&g_destroyed); }

MpvApi fakeApi()
{
    MpvApi a;
    a.terminate_destroy = [](mpv_handle *) { ++g_destroyed; };
    a.render_context_create = [](mpv_render_context **ctx, mpv_handle *, mpv_render_param *) {
        *ctx = reinterpret_cast<mpv_render_context *>(&g_context);
        return 0;
    };
    a.render_context_set_update_callback = [](mpv_render_context *, mpv_render_update_fn, void *) {};
    a.render_context_update = [](mpv_render_context *) { return uint64_t(0); };
    a.render_context_render = [](mpv_render_context *, mpv_render_param *) { return 0; };
    // Freeing the context waits for the test, as libmpv's can while a frame is
    // still being drawn.
    a.render_context_free = [](mpv_render_context *) {
        g_freeing = true;
        g_freeRelease.acquire();
    };
    return a;
}
} // namespace

class TestSwVideoItem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCoreKeptByTheRenderThreadIsAPendingDestroy()
    {
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        g_destroyed = 0;
        auto relay = VideoRenderRelay::create();
        QSignalSpy created(relay.get(), &VideoRenderRelay::renderContextCreated);
        {
            auto core = std::make_shared<MpvCore>(std::make_shared<MpvApi>(fakeApi()), fakeHandle());
            auto item = std::make_unique<SwVideoItem>(std::move(core), relay, nullptr);
            QVERIFY(created.wait());
            // While the item lives its thread's core is not pending.
            QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::milliseconds(0)));
        }
        QTRY_VERIFY(g_freeing.load());
        QVERIFY(!MpvCore::waitForPendingDestroys(std::chrono::milliseconds(0)));
        QCOMPARE(g_destroyed.load(), 0);
        g_freeRelease.release();
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        QCOMPARE(g_destroyed.load(), 1);
    }

    void aCoreWhoseContextCanNotBeMadeIsLetGo()
    {
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        g_destroyed = 0;
        MpvApi api = fakeApi();
        api.render_context_create = [](mpv_render_context **, mpv_handle *, mpv_render_param *) { return -1; };
        {
            auto core = std::make_shared<MpvCore>(std::make_shared<MpvApi>(api), fakeHandle());
            SwVideoItem item(std::move(core), VideoRenderRelay::create(), nullptr);
            QTRY_COMPARE(g_destroyed.load(), 1); // the thread ended and dropped it
        }
        QVERIFY(MpvCore::waitForPendingDestroys(std::chrono::seconds(5)));
        QCOMPARE(g_destroyed.load(), 1);
    }
};

QTEST_MAIN(TestSwVideoItem)
#include "tst_sw_video_item.moc"
