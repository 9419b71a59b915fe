#pragma once

#include <mpv/client.h>

#include <QStringList>
#include <QVariant>
#include <vector>

namespace tavik::media {

// A libmpv node read into Qt values (maps, lists, texts, numbers, flags).
QVariant variantFromNode(const mpv_node &node);
// The value of a property event or reply in its format.
QVariant variantFromData(mpv_format format, void *data);

// A node list of texts built in our own memory: nothing to hand back to libmpv.
class NodeStringList {
public:
    explicit NodeStringList(const QStringList &values);
    NodeStringList(const NodeStringList &) = delete;
    NodeStringList &operator=(const NodeStringList &) = delete;
    mpv_node *node() { return &m_node; }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<mpv_node> m_items;
    mpv_node_list m_list{};
    mpv_node m_node{};
};

} // namespace tavik::media
