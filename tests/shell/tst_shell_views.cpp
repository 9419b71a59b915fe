#include "ErrorHelp.h"
#include "QmlWarnings.h"
#include "FakeClock.h"
#include "MainShellState.h"
#include "RootNavigator.h"
#include "RootView.h"
#include "TempDataDir.h"
#include "error/AppError.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include "QuickFind.h"

#include <QtTest>
#include <memory>

using namespace tavik;

namespace {
// The sheet of the shared views: every button in its states and the three
// state views, laid out in one window.
const char *kSheet = R"(
import QtQuick
import Tavik.Shell
import Tavik.Views

Rectangle {
    width: 1100
    height: 900
    color: Theme.background
    property int actionTaps: 0
    property int gradientTaps: 0
    property int disabledTaps: 0
    property int rowTaps: 0
    property int retries: 0

    Column {
        x: 24; y: 24
        spacing: 18
        Text { text: "按钮"; color: Theme.text; font.pixelSize: 16 }
        Row {
            spacing: 16
            ActionButton { objectName: "action-plain"; label: "立即登录"; onTapped: actionTaps++ }
            ActionButton { objectName: "action-icon"; label: "重试"; icon: Icons.refresh }
            ActionButton { objectName: "action-wide"; label: "立即播放"; icon: Icons.playArrow; width: 260 }
        }
        Column {
            spacing: 14
            width: 360
            GradientButton { objectName: "gradient-enabled"; width: 360; label: "登录"; onTapped: gradientTaps++ }
            GradientButton { objectName: "gradient-disabled"; width: 360; label: "提交中"; enabled: false; onTapped: disabledTaps++ }
        }
        Row {
            spacing: 12
            HoverIconButton { objectName: "icon-close"; icon: Icons.close; label: "关闭" }
            HoverIconButton { objectName: "icon-settings"; icon: Icons.settings; label: "设置" }
            HoverIconButton { objectName: "icon-search"; icon: Icons.search; label: "搜索" }
        }
        Rectangle {
            width: 300
            height: menu.height
            color: Theme.surface
            radius: 10
            Column {
                id: menu
                width: parent.width
                PopupMenuItemRow { objectName: "row-icon-dot"; width: parent.width; icon: Icons.settings; label: "设置"; showDot: true }
                PopupMenuItemRow { objectName: "row-icon"; width: parent.width; icon: Icons.history; label: "观看历史" }
                PopupMenuItemRow { objectName: "row-plain"; width: parent.width; label: "检查更新"; onTapped: rowTaps++ }
                PopupMenuItemRow { objectName: "row-last"; width: parent.width; icon: Icons.login; label: "退出登录"; isLast: true }
            }
        }
    }
    Column {
        x: 520; y: 24
        width: 560
        spacing: 10
        Text { text: "加载 / 空状态 / 错误"; color: Theme.text; font.pixelSize: 16 }
        Rectangle {
            width: parent.width; height: 140; color: "transparent"; border.color: Theme.hairline
            LoadingView { objectName: "loading"; anchors.fill: parent }
        }
        Rectangle {
            width: parent.width; height: 170; color: "transparent"; border.color: Theme.hairline; clip: true
            MessageView { objectName: "message"; x: -150; width: parent.width + 150; message: "暂无筛选条件" }
        }
        Rectangle {
            width: parent.width; height: 420; color: "transparent"; border.color: Theme.hairline
            ErrorRetryView {
                objectName: "error"
                anchors.fill: parent
                topPadding: 20
                title: "加载失败"
                helpText: ErrorHelp.helpText("Rust bridge 请求失败", "catalog.get_video_list: 服务暂时不可用，请稍后再试。上游返回了一段很长的说明文字，用来检查帮助文本在四百八十像素以内换行，而且不会被截断或者与重试按钮重叠。这里再多写几句，让它超过一百二十个字符，从而可以看到末尾的省略号是否正确出现在最后一行的结尾处，没有溢出或遮挡。")
                onRetry: retries++
            }
        }
    }
}
)";

const char *kDialog = R"(
import QtQuick
import Tavik.Shell
import Tavik.Views

DialogFrame {
    width: 420
    title: "设置"
    showClose: true
    Text { text: "头部透明度"; color: Theme.text; font.pixelSize: 14 }
    GradientButton { label: "保存" }
}
)";

QString screenDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/shell-screens");
    QDir().mkpath(dir);
    return dir;
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem *firstTextWith(QQuickItem *root, const QString &text)
{
    if (!root)
        return nullptr;
    if (root->inherits("QQuickText") && root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = firstTextWith(child, text))
            return found;
    return nullptr;
}

void save(QQuickWindow &window, const QString &name)
{
    const QImage image = window.grabWindow();
    QVERIFY2(!image.isNull(), "grab failed");
    QVERIFY(image.save(screenDir() + QLatin1Char('/') + name));
}

// A window showing one QML text with the program's engine.
struct Sheet {
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    explicit Sheet(const char *qml, QSize size)
    {
        RootView::applyTheme();
        QQmlComponent component(&RootView::engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/sheet.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setParentItem(window.contentItem());
        window.resize(size);
        window.setColor(QColor(0x21, 0x24, 0x26));
        window.show();
    }
    QQuickItem *item(const QString &name) const { return findItem(root.get(), name); }
};
} // namespace

class TestShellViews : public QObject {
    Q_OBJECT
private slots:
    void init() { tavik::test::failOnOwnQmlWarnings(); }

    void initTestCase()
    {
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
        QVERIFY(QFontDatabase::families().contains(RootView::iconFontFamily()));
    }

    void buttonsSheet()
    {
        Sheet sheet(kSheet, QSize(1100, 900));
        QVERIFY(sheet.root);
        QVERIFY(QTest::qWaitForWindowExposed(&sheet.window));
        QQuickWindow &window = sheet.window;

        QQuickItem *wide = sheet.item("action-wide");
        QQuickItem *plain = sheet.item("action-plain");
        QCOMPARE(wide->width(), 260.0);
        QCOMPARE(wide->height(), 40.0);
        // Without a width the pill is its content plus 18 px on each side.
        const QQuickItem *plainRow = plain->childItems().value(0);
        QCOMPARE(plain->width(), plainRow->width() + 36);
        // With a wider width the icon and label stay centred.
        const QQuickItem *wideRow = wide->childItems().value(0);
        QCOMPARE(wideRow->x() + wideRow->width() / 2, wide->width() / 2);

        tavik::test::clickAt(&window, centreOf(plain));
        QTRY_COMPARE(sheet.root->property("actionTaps").toInt(), 1);

        QQuickItem *enabled = sheet.item("gradient-enabled");
        QQuickItem *disabled = sheet.item("gradient-disabled");
        QCOMPARE(enabled->height(), 42.0);
        tavik::test::clickAt(&window, centreOf(enabled));
        QTRY_COMPARE(sheet.root->property("gradientTaps").toInt(), 1);
        tavik::test::clickAt(&window, centreOf(disabled));
        QTest::qWait(50);
        QCOMPARE(sheet.root->property("disabledTaps").toInt(), 0);

        // A row without an icon is dimmed, and its empty right part takes the click.
        QQuickItem *plainMenuRow = sheet.item("row-plain");
        QQuickItem *label = firstTextWith(plainMenuRow, QStringLiteral("检查更新"));
        QVERIFY(label);
        QCOMPARE(label->property("color").value<QColor>(), QColor(0xF1, 0xF1, 0xF1, 0x80));
        QQuickItem *iconLabel = firstTextWith(sheet.item("row-icon"), QStringLiteral("观看历史"));
        QCOMPARE(iconLabel->property("color").value<QColor>(), QColor(0xF1, 0xF1, 0xF1));
        const QPoint emptyPart = plainMenuRow->mapToScene(QPointF(plainMenuRow->width() - 8, 8)).toPoint();
        tavik::test::clickAt(&window, emptyPart);
        QTRY_COMPARE(sheet.root->property("rowTaps").toInt(), 1);
        // Every row keeps the same height, the last one too.
        QCOMPARE(sheet.item("row-last")->height(), plainMenuRow->height());

        // The long help paragraph wraps inside 480 px.
        QQuickItem *help = sheet.item("error-help-text");
        QVERIFY(help->width() <= 480);
        QVERIFY(help->property("lineCount").toInt() > 2);
        QVERIFY(help->property("text").toString().endsWith(QStringLiteral("...")));
        tavik::test::clickAt(&window, centreOf(sheet.item("error-retry")));
        QTRY_COMPARE(sheet.root->property("retries").toInt(), 1);

        QTest::mouseMove(&window, QPoint(1090, 890));
        QTest::qWait(300);
        save(window, QStringLiteral("views-sheet.png"));

        // Under the pointer the enabled button lifts and glows, and the icon brightens.
        QTest::mouseMove(&window, centreOf(enabled));
        QTRY_VERIFY(enabled->property("hovered").toBool());
        QQuickItem *face = findItem(enabled, QStringLiteral("gradient-face"));
        QTRY_COMPARE(face->property("glow").toDouble(), 1.0);
        QCOMPARE(face->parentItem()->mapToItem(enabled, QPointF()).y(), -1.0);
        save(window, QStringLiteral("gradient-hovered.png"));

        // The disabled one never does, even under the pointer.
        QTest::mouseMove(&window, centreOf(disabled));
        QTest::qWait(300);
        QVERIFY(!disabled->property("hovered").toBool());
        QCOMPARE(findItem(disabled, QStringLiteral("gradient-face"))->property("glow").toDouble(), 0.0);
        QCOMPARE(findItem(disabled, QStringLiteral("gradient-face"))->parentItem()->mapToItem(disabled, QPointF()).y(),
                 0.0);

        QQuickItem *icon = sheet.item("icon-settings");
        QTest::mouseMove(&window, centreOf(icon));
        QTRY_VERIFY(icon->property("hovered").toBool());
        QTest::qWait(100);
        save(window, QStringLiteral("icon-hovered.png"));
    }

    void dialogFrameClosesItsRoute()
    {
        test::TempDataDir data;
        SettingsStore::instance().resetForTest();
        QQuickWindow window;
        window.resize(1280, 760);
        RootView::run(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RootNavigator *navigator = RootNavigator::instance();
        QVERIFY(navigator->currentContext());

        QQmlComponent component(&RootView::engine());
        component.setData(kDialog, QUrl(QStringLiteral("qrc:/tests/dialog.qml")));
        NavigatorRoute *route = navigator->showDialog(&component, {}, false);
        QVERIFY2(route, qPrintable(component.errorString()));
        QCOMPARE(navigator->routeCount(), 1);
        QQuickItem *dialog = route->item();
        QCOMPARE(dialog->width(), 420.0);
        QVERIFY(dialog->height() > 56 + 1 + 48);
        // Centred in the window.
        const QPointF topLeft = dialog->mapToScene(QPointF(0, 0));
        QCOMPARE(qRound(topLeft.x() + dialog->width() / 2), 640);
        QTest::qWait(100);
        save(window, QStringLiteral("dialog.png"));

        // A click beside a dialog that does not allow it keeps it open.
        tavik::test::clickAt(&window, QPoint(20, 700));
        QTest::qWait(50);
        QCOMPARE(navigator->routeCount(), 1);

        QSignalSpy closed(route, &NavigatorRoute::closed);
        QQuickItem *close = findItem(dialog, QStringLiteral("dialog-close"));
        QVERIFY(close && close->isVisible());
        tavik::test::clickAt(&window, centreOf(close));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!closed.at(0).at(0).isValid());
        QCOMPARE(navigator->routeCount(), 0);

        // A dismissible barrier closes the dialog on a click beside it.
        NavigatorRoute *second = navigator->showDialog(&component, {}, true);
        QSignalSpy secondClosed(second, &NavigatorRoute::closed);
        tavik::test::clickAt(&window, QPoint(20, 700));
        QTRY_COMPARE(secondClosed.count(), 1);
        QCOMPARE(navigator->routeCount(), 0);
    }

    // A tap on a dialog's button presses only that button, never a
    // TapHandler-based control of the layer beneath it.
    void dialogTakesTapsFromLayersBeneath()
    {
        test::TempDataDir data;
        SettingsStore::instance().resetForTest();
        QQuickWindow window;
        window.resize(1280, 760);
        RootView::run(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RootNavigator *navigator = RootNavigator::instance();
        QQuickItem *host = navigator->currentContext();
        QVERIFY(host);

        QQmlComponent beneathComponent(&RootView::engine());
        beneathComponent.setData(R"(
import QtQuick
Item {
    anchors.fill: parent
    property int taps: 0
    TapHandler { onTapped: parent.taps += 1 }
}
)", QUrl(QStringLiteral("qrc:/tests/beneath.qml")));
        std::unique_ptr<QQuickItem> beneath(qobject_cast<QQuickItem *>(beneathComponent.create()));
        QVERIFY2(beneath, qPrintable(beneathComponent.errorString()));
        beneath->setParentItem(host);
        beneath->setSize(host->size());
        tavik::test::clickAt(&window, QPoint(640, 380));
        QTRY_COMPARE(beneath->property("taps").toInt(), 1);

        QQmlComponent component(&RootView::engine());
        component.setData(kDialog, QUrl(QStringLiteral("qrc:/tests/dialog.qml")));
        NavigatorRoute *route = navigator->showDialog(&component, {}, false);
        QVERIFY(route);
        QQuickItem *close = findItem(route->item(), QStringLiteral("dialog-close"));
        QVERIFY(close);
        QTest::qWait(50);
        // The dialog's body, the barrier and the close button: none reaches the layer beneath.
        tavik::test::clickAt(&window, centreOf(route->item()));
        tavik::test::clickAt(&window, QPoint(20, 700));
        QSignalSpy closed(route, &NavigatorRoute::closed);
        tavik::test::clickAt(&window, centreOf(close));
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(beneath->property("taps").toInt(), 1);

        // With the dialog gone the layer beneath takes taps again.
        QTRY_VERIFY(beneath->isEnabled());
        tavik::test::clickAt(&window, QPoint(640, 380));
        QTRY_COMPARE(beneath->property("taps").toInt(), 2);

        // Dialog over dialog: only the top one takes input; closing it hands input back.
        NavigatorRoute *first = navigator->showDialog(&component, {}, false);
        NavigatorRoute *second = navigator->showDialog(&component, {}, false);
        QVERIFY(first && second);
        QVERIFY(!first->frame()->isEnabled());
        QVERIFY(second->frame()->isEnabled());
        second->close();
        QTRY_COMPARE(navigator->routeCount(), 1);
        QVERIFY(first->frame()->isEnabled());
        QVERIFY(!beneath->isEnabled());
        first->close();
        QTRY_COMPARE(navigator->routeCount(), 0);
        QVERIFY(beneath->isEnabled());
    }

    void shellLayers()
    {
        test::TempDataDir data;
        SettingsStore::instance().resetForTest();
        data.write(QStringLiteral("player_settings.json"), R"({"headerOpacity": 0.8})");
        QQuickWindow window;
        window.resize(1280, 760);
        RootView::run(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickItem *root = window.contentItem();
        QQuickItem *shellItem = findItem(root, QStringLiteral("main-shell"));
        QVERIFY(shellItem);
        auto *shell = shellItem->property("mainShellState").value<MainShellState *>();
        QVERIFY(shell && shell->isMounted());
        ShellController *controller = shell->controller();
        QTRY_COMPARE(controller->state().headerOpacity(), 0.8);

        auto *header = qobject_cast<QQuickItem *>(findItem(root, QStringLiteral("shell-header")));
        auto *rail = findItem(root, QStringLiteral("shell-channel-rail"));
        QCOMPARE(header->height(), 64.0);
        QCOMPARE(header->width(), 1280.0);
        QCOMPARE(rail->y(), 74.0);
        QCOMPARE(rail->width(), 140.0);
        QVERIFY(findItem(root, QStringLiteral("page-placeholder")));
        QTest::qWait(100);
        save(window, QStringLiteral("shell-home.png"));

        // Typing touches the header alone: the page is not rebuilt.
        auto *pageLoader = findItem(root, QStringLiteral("shell-page"));
        QObject *page = pageLoader->property("item").value<QObject *>();
        QObject *headerView = header->property("item").value<QObject *>();
        shell->setSearchText(QStringLiteral("海贼"));
        QCOMPARE(pageLoader->property("item").value<QObject *>(), page);
        QCOMPARE(header->property("item").value<QObject *>(), headerView);
        QCOMPARE(headerView->property("slice").value<HeaderSlice>().searchText, QStringLiteral("海贼"));

        // No channel rail on the VIP records page.
        shell->openShellPage(QStringLiteral("VIP开通记录"));
        QVERIFY(!rail->property("active").toBool());
        shell->openShellPage(QStringLiteral("筛选"));
        QVERIFY(rail->property("active").toBool());
        QQuickItem *message = findItem(root, QStringLiteral("no-filter-message"));
        QVERIFY(message);
        QCOMPARE(message->property("message").toString(), QStringLiteral("暂无筛选条件"));
        QTest::qWait(100);
        save(window, QStringLiteral("shell-no-filter.png"));

        shell->selectChannel(QStringLiteral("动漫"), 3);
        QQuickItem *placeholder = findItem(root, QStringLiteral("page-placeholder"));
        QVERIFY(placeholder);
        QCOMPARE(placeholder->property("content").value<ContentSlice>().channelIdOrZero(), 3);
    }
};

QTEST_MAIN(TestShellViews)
#include "tst_shell_views.moc"
