#pragma once

#include "ShellPage.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tavik {

// Which view fills each slot of the shell: the pages of the page switcher,
// the channel rail and the header bar. Each slot has a known place where its
// view lives once it is built, and a plain placeholder until then; the
// program may also register a view explicitly.
class ShellViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl channelBarSource READ channelBarSource CONSTANT FINAL)
    Q_PROPERTY(QUrl headerBarSource READ headerBarSource CONSTANT FINAL)
    // The header's user area (given `shell`, `slice` and `header`, the
    // HeaderBarState) and the signed-in content of its history pop-up (given
    // `shell` and `hoverPopup`, whose closePopup() closes it).
    Q_PROPERTY(QUrl userAreaSource READ userAreaSource CONSTANT FINAL)
    Q_PROPERTY(QUrl historyPopoverSource READ historyPopoverSource CONSTANT FINAL)
public:
    static ShellViews *instance();
    static ShellViews *create(QQmlEngine *, QJSEngine *);

    // `kind` is a ShellPage::Kind.
    Q_INVOKABLE QUrl pageSource(int kind) const;
    QUrl channelBarSource() const;
    QUrl headerBarSource() const;
    QUrl userAreaSource() const;
    QUrl historyPopoverSource() const;

    void registerPage(ShellPage::Kind kind, QUrl source);
    void registerChannelBar(QUrl source) { m_channelBar = std::move(source); }
    void registerHeaderBar(QUrl source) { m_headerBar = std::move(source); }

private:
    explicit ShellViews(QObject *parent = nullptr) : QObject(parent) {}

    QHash<int, QUrl> m_pages;
    QUrl m_channelBar;
    QUrl m_headerBar;
};

} // namespace tavik
