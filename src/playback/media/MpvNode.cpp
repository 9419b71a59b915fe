/*
 * Converts between libmpv's tagged unions and Qt values. Reading copies texts and walks arrays and
 * maps recursively, so the result stays valid after libmpv frees or reuses its event. Writing goes
 * one way, from a list of texts to a node array whose memory belongs to the NodeStringList.
 */
#include "MpvNode.h"

#include <QVariantList>
#include <QVariantMap>

namespace tavik::media {

QVariant variantFromNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                list << variantFromNode(node.u.list->values[i]);
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        if (node.u.list) {
            for (int i = 0; i < node.u.list->num; ++i)
                map.insert(QString::fromUtf8(node.u.list->keys[i]), variantFromNode(node.u.list->values[i]));
        }
        return map;
    }
    // Formats without a case, MPV_FORMAT_NONE among them, become an invalid QVariant.
    default:
        return {};
    }
}

QVariant variantFromData(mpv_format format, void *data)
{
    // libmpv sends a property without a value as no data, which reads as an invalid QVariant.
    if (!data)
        return {};
    switch (format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        // For texts, data points to the char pointer, not to the characters.
        return QString::fromUtf8(*static_cast<char **>(data));
    case MPV_FORMAT_FLAG:
        return *static_cast<int *>(data) != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(*static_cast<int64_t *>(data));
    case MPV_FORMAT_DOUBLE:
        return *static_cast<double *>(data);
    case MPV_FORMAT_NODE:
        return variantFromNode(*static_cast<mpv_node *>(data));
    default:
        return {};
    }
}

NodeStringList::NodeStringList(const QStringList &values)
{
    m_bytes.reserve(values.size());
    m_items.resize(values.size());
    for (int i = 0; i < values.size(); ++i) {
        m_bytes.push_back(values[i].toUtf8());
        m_items[i].format = MPV_FORMAT_STRING;
        // Points into m_bytes, so the node is good for as long as this object lives.
        m_items[i].u.string = const_cast<char *>(m_bytes.back().constData());
    }
    m_list.num = static_cast<int>(m_items.size());
    m_list.values = m_items.empty() ? nullptr : m_items.data();
    m_list.keys = nullptr;
    m_node.format = MPV_FORMAT_NODE_ARRAY;
    // Points to a member of this same object, which is why copying is deleted: a copy's node would
    // lead into the original.
    m_node.u.list = &m_list;
}

} // namespace tavik::media
