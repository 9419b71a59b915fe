#pragma once

#include <QString>
#include <optional>

namespace tavik {

// A tab of the channel bar: a channel's name and id; "首页" has no id.
struct ChannelTabTarget {
    QString name;
    std::optional<int> channelId;
};

} // namespace tavik
