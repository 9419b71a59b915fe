#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// What the page switcher shows for a page name.
namespace ShellPage {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    Search,
    Filter,
    FilterMissing, // "筛选" without a filter query: a message, not the page
    Mine,
    Profile,
    VipRecords,
    Home,
    Channel,
};
Q_ENUM_NS(Kind)

} // namespace ShellPage

// The fixed page names are compared as exact texts; every other name is a
// channel's. The first matching row wins.
ShellPage::Kind pageKindFor(const QString &pageName, bool hasFilterQuery);

} // namespace tavik
