#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

// A map from text keys that remembers the order in which keys first came in.
// Giving a present key a new value keeps its place; trimming removes the
// oldest key.
template <typename V>
class InsertionOrderedMap {
public:
    bool contains(const QString &key) const { return m_values.contains(key); }

    std::optional<V> value(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        return *it;
    }

    void insertOrAssign(const QString &key, V value)
    {
        const auto it = m_values.find(key);
        if (it != m_values.end()) {
            *it = std::move(value);
            return;
        }
        m_values.insert(key, std::move(value));
        m_order.append(key);
    }

    bool remove(const QString &key)
    {
        if (!m_values.remove(key))
            return false;
        m_order.removeOne(key);
        return true;
    }

    // Removes the first-inserted key when more than `limit` are held; at most
    // one key per call.
    void trimOldestOver(qsizetype limit)
    {
        if (m_values.size() > limit && !m_order.isEmpty())
            remove(m_order.front());
    }

    qsizetype size() const { return m_values.size(); }
    // Keys, oldest first.
    const QStringList &keys() const { return m_order; }

    void clear()
    {
        m_values.clear();
        m_order.clear();
    }

private:
    QHash<QString, V> m_values;
    QStringList m_order;
};

} // namespace tavik
