/*
 * Chooses the QML source for each slot of the shell. For pages, the channel rail and the header
 * bar a registered view comes first; after that a view found in the program's resources is used,
 * and last the shell's own fallback. The user area and the history pop-up have no registration and
 * start at the resource lookup.
 */
#include "ShellViews.h"

#include <QFile>
#include <QQmlEngine>

namespace tavik {

namespace {
const QString kQmlRoot = QStringLiteral("/qt/qml/");

// The view at `place` when it is compiled into the program, else the shell's
// own `fallback`.
QUrl firstPresent(const QString &place, const QString &fallback)
{
    // QFile wants the ":/qt/qml/..." form of a resource path while QUrl wants "qrc:/qt/qml/...",
    // so the same place is written in two ways. An empty place means there is no such view to look
    // for.
    if (!place.isEmpty() && QFile::exists(QLatin1Char(':') + kQmlRoot + place))
        return QUrl(QStringLiteral("qrc:") + kQmlRoot + place);
    // The fallback is not checked for existence, so it has to be compiled into the shell's module.
    return QUrl(QStringLiteral("qrc:") + kQmlRoot + QStringLiteral("Tavik/Shell/") + fallback);
}
} // namespace

ShellViews *ShellViews::instance()
{
    static ShellViews *views = new ShellViews;
    return views;
}

ShellViews *ShellViews::create(QQmlEngine *, QJSEngine *)
{
    ShellViews *views = instance();
    QQmlEngine::setObjectOwnership(views, QQmlEngine::CppOwnership);
    return views;
}

// A second registration for the same kind replaces the first.
void ShellViews::registerPage(ShellPage::Kind kind, QUrl source) { m_pages.insert(kind, std::move(source)); }

QUrl ShellViews::pageSource(int kind) const
{
    // Looked up before the switch, so a registration overrides even a view that is present in the
    // resources.
    if (const auto it = m_pages.constFind(kind); it != m_pages.constEnd())
        return *it;
    const QString placeholder = QStringLiteral("PagePlaceholder.qml");
    // There is no default label, which lets compilers warn when a new Kind has no case.
    switch (static_cast<ShellPage::Kind>(kind)) {
    case ShellPage::Search:
        return firstPresent(QStringLiteral("Tavik/Catalog/SearchPage.qml"), placeholder);
    case ShellPage::Filter:
        return firstPresent(QStringLiteral("Tavik/Catalog/FilterPage.qml"), placeholder);
    case ShellPage::FilterMissing:
        return firstPresent(QString(), QStringLiteral("NoFilterPage.qml"));
    case ShellPage::Mine:
        return firstPresent(QStringLiteral("Tavik/Account/MinePage.qml"), placeholder);
    case ShellPage::Profile:
        return firstPresent(QStringLiteral("Tavik/Account/ProfilePage.qml"), placeholder);
    case ShellPage::VipRecords:
        return firstPresent(QStringLiteral("Tavik/Account/VipRecordsPage.qml"), placeholder);
    case ShellPage::Home:
        return firstPresent(QStringLiteral("Tavik/Catalog/HomePage.qml"), placeholder);
    case ShellPage::Channel:
        return firstPresent(QStringLiteral("Tavik/Catalog/ChannelPage.qml"), placeholder);
    }
    return firstPresent(QString(), placeholder);
}

QUrl ShellViews::channelBarSource() const
{
    // The property is declared CONSTANT, so QML is not told of a later registration; register
    // before the shell's views load.
    return m_channelBar.isEmpty()
               ? firstPresent(QStringLiteral("Tavik/Catalog/ChannelBar.qml"), QStringLiteral("ChannelBarPlaceholder.qml"))
               : m_channelBar;
}

QUrl ShellViews::headerBarSource() const
{
    return m_headerBar.isEmpty()
               ? firstPresent(QString(), QStringLiteral("HeaderBar.qml"))
               : m_headerBar;
}

QUrl ShellViews::userAreaSource() const
{
    return firstPresent(QStringLiteral("Tavik/Account/HeaderUserArea.qml"), QStringLiteral("HeaderUserAreaPlaceholder.qml"));
}

QUrl ShellViews::historyPopoverSource() const
{
    return firstPresent(QStringLiteral("Tavik/Account/HistoryPopover.qml"),
                        QStringLiteral("HistoryPopoverPlaceholder.qml"));
}

} // namespace tavik
