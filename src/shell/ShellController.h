#pragma once

#include "ChannelTabTarget.h"
#include "ShellSlices.h"
#include "ShellState.h"
#include "StateSelector.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// Publishes the main shell's state and switches its pages. Every operation
// makes a modified copy of the state; the copy is published only when it
// differs, and each slice notifies only when the slice itself changed.
class ShellController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main shell creates its controller.")
    Q_PROPERTY(tavik::ShellState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(tavik::ContentSlice content READ content NOTIFY contentChanged FINAL)
    Q_PROPERTY(tavik::ChannelBarSlice channelBar READ channelBar NOTIFY channelBarChanged FINAL)
    Q_PROPERTY(tavik::HeaderSlice header READ header NOTIFY headerChanged FINAL)
public:
    explicit ShellController(ShellState initial = {}, QObject *parent = nullptr);

    const ShellState &state() const { return m_state; }
    const ContentSlice &content() const { return m_content.value(); }
    const ChannelBarSlice &channelBar() const { return m_channelBar.value(); }
    const HeaderSlice &header() const { return m_header.value(); }

    // Where leaving a search goes back to.
    const QString &returnPageName() const { return m_returnPageName; }
    std::optional<int> returnChannelId() const { return m_returnChannelId; }
    const FilterQueryPtr &returnFilterQuery() const { return m_returnFilterQuery; }

    Q_INVOKABLE void openPage(const QString &name);
    Q_INVOKABLE void goHome();
    void openFilterPage(FilterQueryPtr query);
    Q_INVOKABLE void openFilterPage(const tavik::FilterQuery &query);
    void selectChannel(const ChannelTabTarget &target);
    // From QML: a null or undefined id is the home tab.
    Q_INVOKABLE void selectChannel(const QString &name, const QVariant &channelId);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void leaveSearch();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void applyHeaderOpacity(double value);
    void applySessionToShell(SessionPtr session);
    Q_INVOKABLE void refreshShell();

    // After this nothing is published any more.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void stateChanged();
    void contentChanged();
    void channelBarChanged();
    void headerChanged();

private:
    void publish(const ShellStateChange &change);

    ShellState m_state;
    StateSelector<ShellState, ContentSlice> m_content;
    StateSelector<ShellState, ChannelBarSlice> m_channelBar;
    StateSelector<ShellState, HeaderSlice> m_header;
    QString m_returnPageName = kPageHome;
    std::optional<int> m_returnChannelId;
    FilterQueryPtr m_returnFilterQuery;
    bool m_disposed = false;
};

} // namespace tavik
