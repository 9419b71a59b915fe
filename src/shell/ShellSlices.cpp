/*
 * Maps a page name to its ShellPage::Kind and cuts the ShellState into the content, channel rail
 * and header slices. The equality here decides whether a layer sees a change, and each qHash has
 * to agree with it: slices that compare equal must hash alike.
 */
#include "ShellSlices.h"

#include <QHashFunctions>

namespace tavik {

ShellPage::Kind pageKindFor(const QString &pageName, bool hasFilterQuery)
{
    if (pageName == kPageSearch)
        return ShellPage::Search;
    // The filter page is the one name whose kind also depends on the query.
    if (pageName == kPageFilter)
        return hasFilterQuery ? ShellPage::Filter : ShellPage::FilterMissing;
    if (pageName == kPageMine)
        return ShellPage::Mine;
    if (pageName == kPageProfile)
        return ShellPage::Profile;
    if (pageName == kPageVipRecords)
        return ShellPage::VipRecords;
    if (pageName == kPageHome)
        return ShellPage::Home;
    return ShellPage::Channel;
}

bool ContentSlice::operator==(const ContentSlice &other) const
{
    // Comparing the tick makes a refresh count as a change even when page, session and query stay
    // the same.
    return pageNameValue == other.pageNameValue && searchKeywordValue == other.searchKeywordValue
           && session == other.session && refreshTickValue == other.refreshTickValue
           && channelId == other.channelId && filterQuery == other.filterQuery;
}

bool HeaderSlice::operator==(const HeaderSlice &other) const
{
    return searchText == other.searchText && session == other.session
           && headerOpacity == other.headerOpacity;
}

ContentSlice selectContentSlice(const ShellState &state)
{
    ContentSlice slice;
    slice.pageNameValue = state.pageName();
    slice.searchKeywordValue = state.searchKeyword();
    slice.session = state.session();
    slice.refreshTickValue = state.refreshTick();
    slice.channelId = state.channelId();
    slice.filterQuery = state.filterQuery();
    return slice;
}

ChannelBarSlice selectChannelBarSlice(const ShellState &state)
{
    ChannelBarSlice slice;
    // The rail is hidden on the VIP records page, yet the title is still filled in and takes part
    // in the comparison.
    slice.visible = state.pageName() != kPageVipRecords;
    slice.title = state.pageName();
    if (state.pageName() == kPageFilter) {
        const FilterQueryPtr &query = state.filterQuery();
        // With a query whose channel name is "A" the title is "A"; with no query, or an empty
        // channel name, it is the home page's name.
        slice.title = query && !query->channelName.isEmpty() ? query->channelName : kPageHome;
    }
    return slice;
}

HeaderSlice selectHeaderSlice(const ShellState &state)
{
    HeaderSlice slice;
    slice.searchText = state.searchText();
    slice.session = state.session();
    slice.headerOpacity = state.headerOpacity();
    return slice;
}

size_t qHash(const ContentSlice &slice, size_t seed)
{
    // The pointers are hashed, not what they point to, to match the comparison by identity.
    // Presence is hashed beside the number because no channel and channel 0 are different slices
    // that would both give 0.
    return qHashMulti(seed, slice.pageNameValue, slice.searchKeywordValue,
                      static_cast<const void *>(slice.session.get()), slice.refreshTickValue,
                      slice.channelId.has_value(), slice.channelId.value_or(0),
                      static_cast<const void *>(slice.filterQuery.get()));
}

size_t qHash(const ChannelBarSlice &slice, size_t seed)
{
    return qHashMulti(seed, slice.visible, slice.title);
}

size_t qHash(const HeaderSlice &slice, size_t seed)
{
    // 0.0 and -0.0 are equal, so they must hash alike.
    const double opacity = slice.headerOpacity == 0.0 ? 0.0 : slice.headerOpacity;
    return qHashMulti(seed, slice.searchText, static_cast<const void *>(slice.session.get()), opacity);
}

} // namespace tavik
