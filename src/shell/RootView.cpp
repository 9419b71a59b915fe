/*
 * Brings the QML interface up in an existing window: run() themes the application, registers the
 * window host, builds AppRoot.qml with the shared engine and fits the resulting item to the
 * window. The order inside run() matters, because the QML objects are created with the font,
 * palette and host already in place.
 */
#include "RootView.h"

#include "ShellServices.h"
#include "error/AppError.h"
#include "platform/Paths.h"
#include "platform/WindowHost.h"
#include "views/ThemeFonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace tavik {

QString RootView::fontFamily() { return ThemeFonts::textFamily(); }

QString RootView::iconFontFamily() { return ThemeFonts::iconFamily(); }

QString RootView::assetsUrl()
{
    return QUrl::fromLocalFile(platform::executableDir() + QStringLiteral("/data/app_assets/assets/"))
        .toString();
}

QQmlEngine &RootView::engine()
{
    // Built at the first call and kept until the process ends; the static is a pointer, so no
    // destructor runs at exit.
    static QQmlEngine *engine = [] {
        auto *e = new QQmlEngine;
        e->addImportPath(QStringLiteral("qrc:/qt/qml"));
        return e;
    }();
    return *engine;
}

void RootView::applyTheme()
{
    QFont font(fontFamily());
    // Characters the theme's family lacks are taken from the second family.
    font.setFamilies({fontFamily(), QStringLiteral("Noto Sans CJK SC")});
    QGuiApplication::setFont(font);

    // The controls' palette: dark, with the accent as the highlight.
    const QColor background(0x21, 0x24, 0x26);
    const QColor surface(0x2A, 0x2E, 0x31);
    const QColor text(0xF1, 0xF1, 0xF1);
    const QColor accent(0xFF, 0x58, 0x5F);
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0xF1, 0xF1, 0xF1, 0x80));
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    QGuiApplication::setPalette(palette);
}

void RootView::run(QQuickWindow *window, platform::WindowHost *host)
{
    if (!window)
        throw AppError(QStringLiteral("没有可用的窗口"));
    applyTheme();
    // A null host leaves the registered one unchanged.
    if (host)
        ShellServices::current().window = host;
    QQmlComponent component(&engine(), QUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AppRoot.qml")));
    QObject *object = component.create();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // create() hands the object to the caller, so one that is no item is deleted here;
        // deleting null does nothing.
        delete object;
        throw AppError(QStringLiteral("界面加载失败"), component.errorString().trimmed());
    }
    // The QObject parent owns the item, while the visual parent makes it appear; both are needed.
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    const auto fit = [item, window] { item->setSize(window->size()); };
    fit();
    // With the item as context the connections end when it is destroyed, so fit never runs on a
    // dead item.
    QObject::connect(window, &QWindow::widthChanged, item, fit);
    QObject::connect(window, &QWindow::heightChanged, item, fit);
}

} // namespace tavik
