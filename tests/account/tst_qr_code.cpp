// The QR code item as drawn: decoded back by zbar it gives its content; a
// content too long for any QR code draws nothing and says so.
#include "QrCodeItem.h"
#include "QmlWarnings.h"
#include "shell/RootView.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace tavik;

namespace {

// A white sheet with one code on it, with room around it for the reader.
struct CodeSheet {
    // The window is declared before root and so destroyed after it. The unique_ptr keeps ownership
    // of the item, since setParentItem only places it in the scene.
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QrCodeItem *code = nullptr;

    explicit CodeSheet(const QString &content)
    {
        QQmlComponent component(&RootView::engine());
        component.setData("import QtQuick\nimport Tavik.Account\n"
                          "Rectangle { color: \"white\"; width: 300; height: 300\n"
                          "  QrCodeItem { objectName: \"code\"; x: 50; y: 50; width: 200; height: 200 } }",
                          QUrl(QStringLiteral("qrc:/tests/code-sheet.qml")));
        // The cast gives null if the component failed to load or its root is no item. The code
        // pointer then stays null, which the test has to check before using it.
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setParentItem(window.contentItem());
        code = root->findChild<QrCodeItem *>(QStringLiteral("code"));
        // Setting the content from C++ avoids having to escape it inside the QML source text.
        code->setContent(content);
        window.resize(300, 300);
        window.show();
    }
};

} // namespace

class TestQrCode : public QObject {
    Q_OBJECT

private slots:
    void init() { test::failOnOwnQmlWarnings(); }

    void theDrawnCodeReadsBackAsItsContent_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("login ticket") << "tavik://qr-login?session=qr-1";
        QTest::newRow("payment address") << "https://pay.tavik.test/qr?order=20250301123456&sign=a1b2c3d4e5f6";
        QTest::newRow("chinese text") << "塔维克扫码登录 session=42";
    }

    void theDrawnCodeReadsBackAsItsContent()
    {
        QFETCH(QString, content);
        // Reading back depends on an external program, so the test is skipped where that is
        // missing instead of failing.
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbar.isEmpty())
            QSKIP("zbarimg (zbar-tools) is not installed");
        CodeSheet sheet(content);
        QVERIFY(sheet.code);
        QVERIFY(sheet.code->encodable());
        // Level L, the smallest version that holds the content.
        QVERIFY(sheet.code->moduleCount() >= 21 && sheet.code->moduleCount() <= 41);
        QVERIFY(QTest::qWaitForWindowExposed(&sheet.window));
        QImage shot;
        // The comma expression takes a new picture on each retry, because the first grabs may come
        // back empty. The centre pixel is valid only if the picture reaches that far.
        QTRY_VERIFY((shot = sheet.window.grabWindow(), !shot.isNull() && shot.pixelColor(150, 150).isValid()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(shot.save(file));

        QProcess reader;
        // With --raw the reader prints the content without the name of the code type, and -q drops
        // its summary. Trimming then removes the final line break before the comparison.
        reader.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), content);
    }

    void aContentTooLongForAnyCodeDrawsNothing()
    {
        const QString huge(4000, QLatin1Char('x'));
        // The largest QR code holds 2953 bytes at level L, so 4000 characters cannot fit.
        QVERIFY(!encodeQrMatrix(huge));
        // The encoder gives no matrix for an empty text either, yet the item below must not report
        // that as a failure.
        QVERIFY(!encodeQrMatrix(QString()));
        QrCodeItem item;
        item.setContent(huge);
        QVERIFY(!item.encodable());
        QCOMPARE(item.moduleCount(), 0);
        item.setContent(QString()); // nothing to draw is no failure
        QVERIFY(item.encodable());
        item.setContent(QStringLiteral("ok"));
        QVERIFY(item.encodable());
        // A QR code of version v has 17 + 4v modules a side, so 21 is version 1, the smallest. The
        // item has also recovered from the earlier failure.
        QCOMPARE(item.moduleCount(), 21);
    }
};

// This test opens a real window, so it needs a full GUI application.
QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"
