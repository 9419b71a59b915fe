/*
 * Makes modified copies of the shell state and compares states field by field. copyWith starts
 * from a full copy and overwrites the engaged fields, so the original stays as it was.
 */
#include "ShellState.h"

namespace tavik {

ShellState::ShellState() : m_session(emptySession()) {}

ShellState ShellState::copyWith(const ShellStateChange &change) const
{
    ShellState next = *this;
    if (change.pageName)
        next.m_pageName = *change.pageName;
    if (change.searchText)
        next.m_searchText = *change.searchText;
    if (change.searchKeyword)
        next.m_searchKeyword = *change.searchKeyword;
    // A null session in the change means signed out and is stored as emptySession(), not as null.
    if (change.session)
        next.m_session = *change.session ? *change.session : emptySession();
    if (change.headerOpacity)
        next.m_headerOpacity = *change.headerOpacity;
    if (change.refreshTick)
        next.m_refreshTick = *change.refreshTick;
    // Only the outer optional is tested: with 7 stored, an empty one keeps 7 and one holding
    // std::nullopt clears it.
    if (change.channelId)
        next.m_channelId = *change.channelId;
    if (change.filterQuery)
        next.m_filterQuery = *change.filterQuery;
    return next;
}

bool ShellState::operator==(const ShellState &other) const
{
    return m_pageName == other.m_pageName && m_searchText == other.m_searchText
           && m_searchKeyword == other.m_searchKeyword && m_session == other.m_session
           && m_headerOpacity == other.m_headerOpacity && m_refreshTick == other.m_refreshTick
           && m_channelId == other.m_channelId && m_filterQuery == other.m_filterQuery;
}

} // namespace tavik
