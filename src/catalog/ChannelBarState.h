#pragma once

#include "PageStateObject.h"
#include "models/CatalogModels.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace tavik {

class CatalogService;

// One tab of the channel bar: "首页" (no channel id) or a channel.
struct ChannelTabView {
    Q_GADGET
    QML_VALUE_TYPE(channelTab)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(bool hasChannelId MEMBER hasChannelId CONSTANT FINAL)
    Q_PROPERTY(int channelId MEMBER channelId CONSTANT FINAL)
    // Null for "首页": what the shell's selectChannel takes.
    Q_PROPERTY(QVariant channelIdOrNull READ channelIdOrNull CONSTANT FINAL)
public:
    QString name;
    bool hasChannelId = false;
    int channelId = 0;

    QVariant channelIdOrNull() const { return hasChannelId ? QVariant(channelId) : QVariant(); }
    bool operator==(const ChannelTabView &) const = default;
};

// The channel bar's state object: the channel list, asked for once when the
// bar is set up and again on the viewer's retry. While a retry runs, the bar
// keeps what it shows.
class ChannelBarState : public tavik::PageStateObject {
    Q_OBJECT
    QML_ELEMENT
    // "首页", then one tab per channel in the service's order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY contentChanged FINAL)
    // The last request failed: the bar ends with the retry item.
    Q_PROPERTY(bool failed READ failed NOTIFY contentChanged FINAL)
public:
    explicit ChannelBarState(QObject *parent = nullptr);

    QVariantList tabs() const { return m_tabs; }
    bool failed() const { return m_failed; }
    // The channels of the last list that arrived; none while the first
    // request is pending and after a failure.
    const QList<Channel> &channels() const { return m_channels; }
    bool isPending() const { return m_pending; }

    Q_INVOKABLE void retry();
    // Asks for the list once.
    void setUp() override;

signals:
    void contentChanged();

private:
    void requestChannels();
    QCoro::Task<> loadChannels(CatalogService *catalog, quint64 generation);
    void show(QList<Channel> channels, bool failed);

    QList<Channel> m_channels;
    QVariantList m_tabs;
    bool m_failed = false;
    bool m_pending = false;
    bool m_setUp = false;
    quint64 m_generation = 0;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::ChannelTabView)
