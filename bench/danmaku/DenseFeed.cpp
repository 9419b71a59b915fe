/*
 * Feeds made-up comments to a renderer handle from a 50 ms timer, as load for measurements. Each
 * tick works out how many are due, builds them from random phrases, colours and types, and adds
 * them at once. The random generator has a fixed seed, so runs draw the same sequence of comments.
 */
#include "DenseFeed.h"

namespace tavik::bench {

namespace {
constexpr int kStepMs = 50;
const QString kPhrases[] = {
    QStringLiteral("前方高能"), QStringLiteral("哈哈哈哈哈哈"), QStringLiteral("这一段太好看了吧"),
    QStringLiteral("名场面来了"), QStringLiteral("awsl"), QStringLiteral("泪目了家人们"),
    QStringLiteral("第一次看这部番，完全没想到会是这样"), QStringLiteral("作画好评"), QStringLiteral("233333"),
    QStringLiteral("BGM一响，我又回来了"), QStringLiteral("空降成功"), QStringLiteral("打卡 第3集"),
};
const QRgb kColours[] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFE0302, 0xFFFFFF00, 0xFF00BFFF, 0xFF00CD00};
} // namespace

DenseFeed::DenseFeed(std::shared_ptr<DanmakuRendererHandle> handle, int perSecond, int burstEverySeconds)
    : m_handle(std::move(handle)), m_perSecond(perSecond), m_burstEveryTicks(burstEverySeconds * 1000 / kStepMs)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

DanmakuContentItem DenseFeed::next()
{
    DanmakuContentItem item;
    item.text = kPhrases[m_random() % std::size(kPhrases)];
    if (m_random() % 3 == 0)
        item.text += QString::number(m_random() % 1000);
    item.color = kColours[m_random() % std::size(kColours)];
    const unsigned kind = m_random() % 20;
    item.type = kind == 0 ? DanmakuItemType::top : kind == 1 ? DanmakuItemType::bottom : DanmakuItemType::scroll;
    return item;
}

void DenseFeed::step()
{
    ++m_ticks;
    // Carries the fraction over between ticks: at 14 per second each tick owes 0.7, so the first
    // adds none and the second adds one and keeps 0.4.
    m_owed += m_perSecond * kStepMs / 1000.0;
    int count = static_cast<int>(m_owed);
    m_owed -= count;
    // A burst interval of 6 s is 120 ticks; zero turns bursts off.
    if (m_burstEveryTicks > 0 && m_ticks % m_burstEveryTicks == 0)
        count += 40;
    for (int i = 0; i < count; ++i) {
        m_handle->addItem(next());
        ++m_added;
    }
}

} // namespace tavik::bench
