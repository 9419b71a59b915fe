// The renderer's picture cache: pictures are made at placement, dropped on a
// font or pixel-ratio change and made again a few at a time after frames.
#include "danmaku/DanmakuRendererState.h"

namespace tavik {

namespace {
// One prebuild pass builds at most this many pictures, within this time.
constexpr int kPicturesPerPass = 8;
// Compared before each picture, not during one, so a single slow picture can run past it.
constexpr qint64 kPassBudgetMicros = 2000;
// A pixel-ratio change drops this many items' pictures per frame.
constexpr size_t kReleasesPerStep = 24;
} // namespace

bool DanmakuRendererState::buildPicture(DanmakuItem &item)
{
    if (item.hasPicture())
        return true;
    const bool built = buildItemPicture(item, *m_env.measurer, font(), m_options.strokeWidth, m_pixelRatio);
    if (built)
        ++m_picturesBuilt;
    return built;
}

// Work spread over several frames keeps ids instead of pointers, because the lists can change in
// between. Null means the item has gone.
DanmakuItem *DanmakuRendererState::findItem(quint64 id)
{
    for (DanmakuItem &item : m_scroll)
        if (item.id == id)
            return &item;
    for (DanmakuItem &item : m_static)
        if (item.id == id)
            return &item;
    return nullptr;
}

void DanmakuRendererState::schedulePrebuild()
{
    // Raising the generation makes a pass still waiting for its frame give up, so one chain of
    // passes runs at a time. The failed set belongs to this chain: an item that could not be built
    // is tried again after the next schedule, not on every frame.
    const int generation = ++m_prebuildGeneration;
    auto failed = std::make_shared<QSet<quint64>>();
    if (!m_env.afterNextFrame)
        return;
    // The weak pointer keeps a waiting callback from prolonging the renderer's life.
    m_env.afterNextFrame([weak = weak_from_this(), generation, failed] {
        if (auto self = weak.lock())
            self->prebuildPass(generation, failed);
    });
}

void DanmakuRendererState::prebuildPass(int generation, std::shared_ptr<QSet<quint64>> failed)
{
    if (m_gone || generation != m_prebuildGeneration)
        return;
    const qint64 startedAt = m_env.stopwatchMicros ? m_env.stopwatchMicros() : 0;
    int count = 0;
    bool more = false;
    // The fixed list waits until the scrolling one has nothing left, and both share the same count
    // and time budget.
    prebuildPictures(m_scroll, count, more, startedAt, *failed);
    if (!more)
        prebuildPictures(m_static.value(), count, more, startedAt, *failed);
    // Nothing was tried and nothing is left, so the chain ends without a needless repaint.
    if (count == 0 && !more)
        return;
    // The painters compare this number, so raising it gets the new pictures drawn. A running
    // scroll layer repaints anyway and needs no notice.
    ++m_pictureGeneration;
    notifyStatic();
    if (!m_running)
        notifyScroll();
    if (more) {
        m_env.afterNextFrame([weak = weak_from_this(), generation, failed] {
            if (auto self = weak.lock())
                self->prebuildPass(generation, failed);
        });
    }
}

bool DanmakuRendererState::prebuildPictures(std::vector<DanmakuItem> &list, int &count, bool &more,
                                            qint64 startedAt, QSet<quint64> &failed)
{
    for (DanmakuItem &item : list) {
        if (item.expired || item.hasPicture() || failed.contains(item.id))
            continue;
        // Reached with a further picture still missing, so another pass is due. Twenty missing
        // pictures take passes of 8, 8 and 4 if time allows, and the last leaves `more` false.
        if (count >= kPicturesPerPass) {
            more = true;
            break;
        }
        if (m_env.stopwatchMicros && m_env.stopwatchMicros() - startedAt >= kPassBudgetMicros) {
            more = true;
            break;
        }
        // A failure still counts towards the pass, because the attempt took time too.
        if (!buildPicture(item))
            failed.insert(item.id);
        ++count;
    }
    return more;
}

void DanmakuRendererState::rebuildForPixelRatio()
{
    const int generation = ++m_ratioGeneration;
    // A prebuild under way stops: its pictures are of the old ratio.
    ++m_prebuildGeneration;
    // Ids are collected up front so that the releases can be spread over frames; the first step
    // runs at once.
    auto work = std::make_shared<std::vector<quint64>>();
    work->reserve(m_scroll.size() + m_static.size());
    for (const DanmakuItem &item : m_scroll)
        work->push_back(item.id);
    for (const DanmakuItem &item : m_static)
        work->push_back(item.id);
    pixelRatioStep(generation, std::move(work));
}

void DanmakuRendererState::pixelRatioStep(int generation, std::shared_ptr<std::vector<quint64>> work)
{
    if (m_gone || generation != m_ratioGeneration)
        return;
    // Taken from the back, so fixed items go first. Sixty items take three steps of 24, 24 and 12;
    // ids whose item has gone use up a turn but do no harm.
    for (size_t n = 0; n < kReleasesPerStep && !work->empty(); ++n) {
        if (DanmakuItem *item = findItem(work->back()))
            releaseDanmakuItem(*item);
        work->pop_back();
    }
    ++m_pictureGeneration;
    notifyStatic();
    if (!m_running)
        notifyScroll();
    // Prebuilding waits for the last release, because it passes over items that have a picture and
    // would leave those of the old ratio in place.
    if (work->empty()) {
        schedulePrebuild();
        return;
    }
    if (m_env.afterNextFrame) {
        m_env.afterNextFrame([weak = weak_from_this(), generation, work] {
            if (auto self = weak.lock())
                self->pixelRatioStep(generation, work);
        });
    }
}

} // namespace tavik
