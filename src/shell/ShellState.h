#pragma once

#include "FilterQuery.h"
#include "SessionSource.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavik {

inline const QString kPageHome = QStringLiteral("首页");
inline const QString kPageSearch = QStringLiteral("搜索");
inline const QString kPageFilter = QStringLiteral("筛选");
inline const QString kPageMine = QStringLiteral("我的");
inline const QString kPageProfile = QStringLiteral("个人资料");
inline const QString kPageVipRecords = QStringLiteral("VIP开通记录");

// The fields of ShellState a copy replaces; a field left empty keeps its
// value. The two optional fields are doubly optional so that a change can set
// them to none (an engaged outer optional holding std::nullopt).
struct ShellStateChange {
    std::optional<QString> pageName;
    std::optional<QString> searchText;
    std::optional<QString> searchKeyword;
    std::optional<SessionPtr> session;
    std::optional<double> headerOpacity;
    std::optional<int> refreshTick;
    std::optional<std::optional<int>> channelId;
    std::optional<FilterQueryPtr> filterQuery; // an engaged null pointer clears it
};

// The main shell's state. Never changed in place: every change makes a
// modified copy. The session and the filter query are compared by identity.
class ShellState {
    Q_GADGET
    QML_VALUE_TYPE(shellState)
    Q_PROPERTY(QString pageName READ pageName CONSTANT FINAL)
    Q_PROPERTY(QString searchText READ searchText CONSTANT FINAL)
    Q_PROPERTY(QString searchKeyword READ searchKeyword CONSTANT FINAL)
    Q_PROPERTY(double headerOpacity READ headerOpacity CONSTANT FINAL)
    Q_PROPERTY(int refreshTick READ refreshTick CONSTANT FINAL)
    Q_PROPERTY(bool hasChannelId READ hasChannelId CONSTANT FINAL)
    Q_PROPERTY(int channelId READ channelIdOrZero CONSTANT FINAL)
    Q_PROPERTY(bool hasFilterQuery READ hasFilterQuery CONSTANT FINAL)
public:
    ShellState();

    const QString &pageName() const { return m_pageName; }
    const QString &searchText() const { return m_searchText; }
    const QString &searchKeyword() const { return m_searchKeyword; }
    const SessionPtr &session() const { return m_session; }
    double headerOpacity() const { return m_headerOpacity; }
    int refreshTick() const { return m_refreshTick; }
    std::optional<int> channelId() const { return m_channelId; }
    const FilterQueryPtr &filterQuery() const { return m_filterQuery; }
    bool hasChannelId() const { return m_channelId.has_value(); }
    int channelIdOrZero() const { return m_channelId.value_or(0); }
    bool hasFilterQuery() const { return m_filterQuery != nullptr; }

    [[nodiscard]] ShellState copyWith(const ShellStateChange &change) const;

    bool operator==(const ShellState &other) const;

private:
    QString m_pageName = kPageHome;
    QString m_searchText;
    QString m_searchKeyword;
    SessionPtr m_session;
    double m_headerOpacity = 0.0;
    int m_refreshTick = 0;
    std::optional<int> m_channelId;
    FilterQueryPtr m_filterQuery;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::ShellState)
