#include "CardWindow.h"

#include <cmath>

namespace tavik {

void CardWindow::componentComplete()
{
    m_complete = true;
    update();
}

void CardWindow::update()
{
    if (!m_complete)
        return;
    const int count = std::max(0, m_count);
    if (!m_windowed) {
        setRange(0, count);
        return;
    }
    if (m_columns < 1 || !(m_rowStride > 0)) {
        setRange(0, 0);
        return;
    }
    // Rows from a viewport's height above the top to one below the bottom;
    // computed in reals, so a far scroll cannot overflow.
    const double firstRow = std::max(0.0, std::floor((m_viewTop - m_reach) / m_rowStride));
    const double endRow = std::max(firstRow, std::ceil((m_viewTop + 2 * m_reach) / m_rowStride));
    const int first = int(std::min<double>(count, firstRow * m_columns));
    const int last = int(std::min<double>(count, endRow * m_columns));
    setRange(first, last);
}

void CardWindow::setRange(int first, int last)
{
    first = std::max(0, first);
    last = std::max(first, last);
    if (first == m_first && last == m_last)
        return;
    if (first >= m_last || last <= m_first || m_first == m_last) {
        // Nothing in common with the cards there are: start afresh.
        beginResetModel();
        m_first = first;
        m_last = last;
        endResetModel();
        emit rangeChanged();
        return;
    }
    // Rows are numbered from the window's first item, so the front moves first.
    if (first > m_first) {
        beginRemoveRows({}, 0, first - m_first - 1);
        m_first = first;
        endRemoveRows();
    } else if (first < m_first) {
        beginInsertRows({}, 0, m_first - first - 1);
        m_first = first;
        endInsertRows();
    }
    if (last < m_last) {
        beginRemoveRows({}, last - m_first, m_last - m_first - 1);
        m_last = last;
        endRemoveRows();
    } else if (last > m_last) {
        beginInsertRows({}, m_last - m_first, last - m_first - 1);
        m_last = last;
        endInsertRows();
    }
    emit rangeChanged();
}

int CardWindow::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_last - m_first;
}

QVariant CardWindow::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != ItemIndexRole)
        return {};
    return m_first + index.row();
}

QHash<int, QByteArray> CardWindow::roleNames() const { return {{ItemIndexRole, "itemIndex"}}; }

} // namespace tavik
