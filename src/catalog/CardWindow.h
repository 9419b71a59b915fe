#pragma once

#include <QAbstractListModel>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The cards of a grid that exist: the item numbers from `first` up to (not
// including) `last`, one row each. The grid tells where its viewport is
// (`viewTop`, in the grid's own coordinates, and its height `reach`); the
// window covers the rows on screen and a viewport's height above and below.
// Moving it inserts and removes rows only at its ends, so cards that stay in
// range are kept, and memory follows what is shown rather than how much was
// loaded. Without a viewport (`windowed` false) every item has its card.
class CardWindow : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int count MEMBER m_count WRITE setCount NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int columns MEMBER m_columns WRITE setColumns NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double rowStride MEMBER m_rowStride WRITE setRowStride NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double viewTop MEMBER m_viewTop WRITE setViewTop NOTIFY inputsChanged FINAL)
    Q_PROPERTY(double reach MEMBER m_reach WRITE setReach NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool windowed MEMBER m_windowed WRITE setWindowed NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int first READ first NOTIFY rangeChanged FINAL)
    Q_PROPERTY(int last READ last NOTIFY rangeChanged FINAL)
public:
    enum Role { ItemIndexRole = Qt::UserRole + 1 };

    explicit CardWindow(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setCount(int count) { setInput(m_count, count); }
    void setColumns(int columns) { setInput(m_columns, columns); }
    void setRowStride(double stride) { setInput(m_rowStride, stride); }
    void setViewTop(double top) { setInput(m_viewTop, top); }
    void setReach(double reach) { setInput(m_reach, reach); }
    void setWindowed(bool windowed) { setInput(m_windowed, windowed); }

    int first() const { return m_first; }
    int last() const { return m_last; }
    // Moves the window; a negative bound counts as 0, and last is at least first.
    void setRange(int first, int last);

    // The range follows the inputs once all of them are set.
    void classBegin() override {}
    void componentComplete() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void inputsChanged();
    void rangeChanged();

private:
    template <typename T>
    void setInput(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        emit inputsChanged();
        update();
    }
    // The range the inputs ask for.
    void update();

    int m_count = 0;
    int m_columns = 1;
    double m_rowStride = 0;
    double m_viewTop = 0;
    double m_reach = 0;
    bool m_windowed = false;
    bool m_complete = false;
    int m_first = 0;
    int m_last = 0;
};

} // namespace tavik
