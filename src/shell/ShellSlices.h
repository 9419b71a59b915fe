/*
 * Declares the values that the shell's three layers compare and read: each select function copies
 * its part out of a ShellState, and QML reads the result through the gadget properties. Session
 * and query stay shared pointers inside the slice, which keeps copying and comparing cheap, and
 * are turned into plain values when read. A null pointer reads as a default-made value, so QML
 * needs no null check.
 */
#pragma once

#include "ShellPage.h"
#include "SessionTypes.h"
#include "ShellState.h"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The three layers of the shell each watch one slice of ShellState and are
// rebuilt only when their slice changes.

// What the page content is built from.
struct ContentSlice {
    Q_GADGET
    QML_VALUE_TYPE(contentSlice)
    Q_PROPERTY(QString pageName READ pageName CONSTANT FINAL)
    Q_PROPERTY(QString searchKeyword READ searchKeyword CONSTANT FINAL)
    Q_PROPERTY(int refreshTick READ refreshTick CONSTANT FINAL)
    Q_PROPERTY(bool hasChannelId READ hasChannelId CONSTANT FINAL)
    // 0 when the shell has no channel.
    Q_PROPERTY(int channelId READ channelIdOrZero CONSTANT FINAL)
    Q_PROPERTY(bool hasFilterQuery READ hasFilterQuery CONSTANT FINAL)
    Q_PROPERTY(tavik::FilterQuery filterQuery READ filterQueryValue CONSTANT FINAL)
    // A ShellPage::Kind.
    Q_PROPERTY(int pageKind READ pageKindValue CONSTANT FINAL)
    Q_PROPERTY(tavik::UserSession session READ sessionValue CONSTANT FINAL)
public:
    QString pageNameValue;
    QString searchKeywordValue;
    // Shared with the state it was selected from. Replacing it by an equal but separate session
    // counts as a change.
    SessionPtr session;
    int refreshTickValue = 0;
    // Empty means no channel, which differs from an engaged 0.
    std::optional<int> channelId;
    FilterQueryPtr filterQuery;

    QString pageName() const { return pageNameValue; }
    QString searchKeyword() const { return searchKeywordValue; }
    int refreshTick() const { return refreshTickValue; }
    bool hasChannelId() const { return channelId.has_value(); }
    // Gives 0 both for no channel and for channel 0, so callers that care must ask hasChannelId()
    // as well.
    int channelIdOrZero() const { return channelId.value_or(0); }
    bool hasFilterQuery() const { return filterQuery != nullptr; }
    // Returns a copy: later use of it cannot alter the query that the slice shares with the state.
    FilterQuery filterQueryValue() const { return filterQuery ? *filterQuery : FilterQuery{}; }
    // Worked out on each call from the name and the query's presence, so it cannot drift from the
    // two fields.
    ShellPage::Kind pageKind() const { return pageKindFor(pageNameValue, filterQuery != nullptr); }
    int pageKindValue() const { return pageKind(); }
    UserSession sessionValue() const { return session ? *session : UserSession{}; }

    // Texts and integers by value, the session and the query by identity.
    bool operator==(const ContentSlice &other) const;
};

// What the channel rail is built from.
struct ChannelBarSlice {
    Q_GADGET
    QML_VALUE_TYPE(channelBarSlice)
    Q_PROPERTY(bool visible MEMBER visible CONSTANT FINAL)
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
public:
    bool visible = true;
    QString title;

    // Both fields are plain values, so the memberwise comparison is enough here.
    bool operator==(const ChannelBarSlice &) const = default;
};

// What the header bar is built from.
struct HeaderSlice {
    Q_GADGET
    QML_VALUE_TYPE(headerSlice)
    Q_PROPERTY(QString searchText MEMBER searchText CONSTANT FINAL)
    Q_PROPERTY(double headerOpacity MEMBER headerOpacity CONSTANT FINAL)
    Q_PROPERTY(tavik::UserSession session READ sessionValue CONSTANT FINAL)
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT FINAL)
    Q_PROPERTY(QString userName READ userName CONSTANT FINAL)
public:
    QString searchText;
    SessionPtr session;
    double headerOpacity = 0.0;

    UserSession sessionValue() const { return session ? *session : UserSession{}; }
    // A session object alone does not mean signed in; its loggedIn flag must be set too.
    bool signedIn() const { return session && session->loggedIn; }
    QString userName() const { return session ? session->shownDisplayName() : QString(); }

    bool operator==(const HeaderSlice &other) const;
};

ContentSlice selectContentSlice(const ShellState &state);
ChannelBarSlice selectChannelBarSlice(const ShellState &state);
HeaderSlice selectHeaderSlice(const ShellState &state);

// These sit in the slices' own namespace so that Qt's hash containers find them by
// argument-dependent lookup. A field added to a slice belongs in its equality, and may join the
// hash only if the equality compares it.
size_t qHash(const ContentSlice &slice, size_t seed = 0);
size_t qHash(const ChannelBarSlice &slice, size_t seed = 0);
size_t qHash(const HeaderSlice &slice, size_t seed = 0);

} // namespace tavik

Q_DECLARE_METATYPE(tavik::ContentSlice)
Q_DECLARE_METATYPE(tavik::ChannelBarSlice)
Q_DECLARE_METATYPE(tavik::HeaderSlice)
