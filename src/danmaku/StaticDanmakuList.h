#pragma once

#include "danmaku/DanmakuItem.h"

#include <functional>
#include <vector>

namespace tavik {

// Removes, in place and keeping the order, the items that pass `test`,
// handing each to `removed` first; whether any went. Allocates nothing.
template <typename Test, typename Removed>
bool removeDanmakuItemsWhere(std::vector<DanmakuItem> &items, Test test, Removed removed)
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (test(items[i])) {
            removed(items[i]);
            continue;
        }
        if (kept != i)
            items[kept] = std::move(items[i]);
        ++kept;
    }
    const bool any = kept != items.size();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
    return any;
}

// The renderer's top and bottom items in placement order, observable: adding
// notifies, and clearing and removing notify when something went. Appending
// to the value directly adds without notifying (an item placed while paused).
class StaticDanmakuList {
public:
    explicit StaticDanmakuList(std::function<void()> notify) : m_notify(std::move(notify)) {}

    std::vector<DanmakuItem> &value() { return m_items; }
    const std::vector<DanmakuItem> &value() const { return m_items; }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool empty() const { return m_items.empty(); }
    size_t size() const { return m_items.size(); }

    void add(DanmakuItem item)
    {
        m_items.push_back(std::move(item));
        notify();
    }
    // `removed` sees each item before it goes.
    template <typename Removed>
    void clear(Removed removed)
    {
        if (m_items.empty())
            return;
        for (DanmakuItem &item : m_items)
            removed(item);
        m_items.clear();
        notify();
    }
    template <typename Test, typename Removed>
    bool removeWhere(Test test, Removed removed)
    {
        const bool any = removeDanmakuItemsWhere(m_items, test, removed);
        if (any)
            notify();
        return any;
    }
    void notify() const
    {
        if (m_notify)
            m_notify();
    }

private:
    std::vector<DanmakuItem> m_items;
    std::function<void()> m_notify;
};

} // namespace tavik
