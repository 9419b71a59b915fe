import QtQuick
import Tavik.Catalog

// The channel page's quick filters: sort orders, the first areas and the
// first types of the channel; every link opens the filter page for the
// channel with that one choice.
Item {
    id: bar
    property ChannelPageState channel

    implicitHeight: row.height
    height: implicitHeight

    Row {
        id: row
        x: 40
        width: Math.max(0, bar.width - 80)
        spacing: 24

        FilterLinkGroup {
            objectName: "quick-filter-sort"
            width: 180
            itemWidth: 90
            title: "综合排序"
            items: ["热度最高", "最好评", "最新上线", "最多播放"]
            onAll: bar.channel.openAllFilters()
            onChosen: label => bar.channel.openSortLink(label)
        }
        FilterBarDivider {}
        FilterLinkGroup {
            objectName: "quick-filter-area"
            width: 300
            itemWidth: 75
            title: "全部地区"
            items: bar.channel ? bar.channel.areas : []
            onAll: bar.channel.openAllFilters()
            onChosen: area => bar.channel.openArea(area)
        }
        FilterBarDivider {}
        FilterLinkGroup {
            objectName: "quick-filter-type"
            // The rest of the row.
            width: Math.max(0, row.width - 180 - 300 - 2 * 1 - 4 * row.spacing)
            itemWidth: 60
            title: "全部类型"
            items: bar.channel ? bar.channel.types : []
            onAll: bar.channel.openAllFilters()
            onChosen: type => bar.channel.openType(type)
        }
    }
}
