// The header's search box in the real program, with the display's own
// pointer and keyboard (xdotool): a click puts the keyboard in the box, a
// search goes out with Enter, a click on the page takes the keyboard away
// again, and the page's own controls still get their presses.
#include "AppProcess.h"
#include "ProgramWindow.h"
#include "StandInJournal.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tavik::test;

namespace {

// In the program's 1280 × 760 window.
const QPoint kSearchBox(260, 32);
// The box's outline along its top edge: the accent colour while it has the keyboard.
const QRect kBoxTopEdge(200, 12, 300, 5);
// The page below the header: beside the home page's hot list heading, where
// no control lies.
const QPoint kPageBlank(735, 700);
// The home page's scroll bar, at the window's right edge, and how far it is dragged.
const QPoint kScrollBarTop(1275, 120);
const int kScrollDrag = 200;
// The hot list heading and the row below it, which only a scroll moves.
const QRect kPageArea(150, 660, 560, 90);

bool hasAccentOutline(const QImage &image)
{
    for (int y = kBoxTopEdge.top(); y <= kBoxTopEdge.bottom(); ++y) {
        for (int x = kBoxTopEdge.left(); x <= kBoxTopEdge.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 140 && c.blue() < 140)
                return true;
        }
    }
    return false;
}

void typeText(const QString &text)
{
    xdotool({"type", "--delay", "40", text});
}

void pressKey(const QString &key)
{
    xdotool({"key", key});
}

} // namespace

class TestHeaderSearchEndToEnd : public QObject {
    Q_OBJECT

    QStringList searches(const QString &journal)
    {
        QStringList keys;
        for (const auto &line : readStandInJournal(journal)) {
            if (!line.is_object() || line.value("command", std::string()) != "catalog.search_video")
                continue;
            const auto envelope = nlohmann::ordered_json::parse(line.value("request", std::string()), nullptr, false);
            if (envelope.is_object() && envelope.contains("payload"))
                keys << QString::fromStdString(envelope["payload"].value("key", std::string()));
        }
        return keys;
    }

private slots:
    void cleanup() { parkPointer(); }

    void theBoxTakesAClickAndGivesTheKeyboardBack()
    {
        if (const QString missing = missingProgramDriver(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QTemporaryDir scratch;
        const QString journal = scratch.filePath(QStringLiteral("journal.jsonl"));
        QProcessEnvironment env;
        env.insert(QStringLiteral("TAVIK_DEVSERVICE_JOURNAL"), journal);
        AppProcess app(env);
        QVERIFY(app.start());
        const QRect window = waitForProgramWindow(app);
        QVERIFY(!window.isEmpty());
        QVERIFY(closeStartupAnnouncement(app, window));
        QVERIFY(app.waitForAppLog([](const QStringList &lines) { return lines.join('\n').contains("HOME dashboard.load.ok"); }));
        QVERIFY(waitForProgram([&] { return !hasAccentOutline(grabProgramWindow(window)); }, 5000));

        // A click in the box: its outline lights up and the keys go in.
        clickAt(window, kSearchBox);
        QVERIFY2(waitForProgram([&] { return hasAccentOutline(grabProgramWindow(window)); }, 5000),
                 "the click did not focus the box");
        typeText(QStringLiteral("ab"));
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-search-typing.png"));

        // A click on the page takes the keyboard away: the outline goes, and
        // what is typed then reaches nothing.
        clickAt(window, kPageBlank);
        QVERIFY2(waitForProgram([&] { return !hasAccentOutline(grabProgramWindow(window)); }, 5000),
                 "the box kept the keyboard after a click on the page");
        typeText(QStringLiteral("zz"));

        // The page's scroll bar still takes a drag: the page moves.
        const QImage before = grabProgramWindow(window).copy(kPageArea);
        movePointerTo(window, kScrollBarTop);
        xdotool({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step)
            movePointerTo(window, kScrollBarTop + QPoint(0, kScrollDrag * step / 10));
        xdotool({"mouseup", "1"});
        QVERIFY2(waitForProgram([&] { return grabProgramWindow(window).copy(kPageArea) != before; }, 5000),
                 "dragging the scroll bar did not scroll the page");
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-search-scrolled.png"));

        // Back in the box, Enter sends what the box holds: only what was
        // typed while it had the keyboard.
        clickAt(window, kSearchBox);
        QVERIFY(waitForProgram([&] { return hasAccentOutline(grabProgramWindow(window)); }, 5000));
        pressKey(QStringLiteral("End"));
        typeText(QStringLiteral("c"));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(waitForProgram([&] { return searches(journal).contains(QStringLiteral("abc")); }, 10000),
                 qPrintable(searches(journal).join(u',')));
        QCOMPARE(searches(journal), QStringList{QStringLiteral("abc")});
        saveProgramScreen(grabProgramWindow(window), QStringLiteral("e2e-search-sent.png"));
        app.stop();
    }
};

QTEST_MAIN(TestHeaderSearchEndToEnd)
#include "tst_header_search_e2e.moc"
