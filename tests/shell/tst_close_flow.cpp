// What a close request does: the stored choice, the dialog's answer, and
// what is saved.
#include "AwaitTask.h"
#include "CloseFlow.h"

#include <QQuickItem>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {
// Plays the services the close flow runs on: a test fills in the first three fields, the flow
// reads them through the callbacks, and the counters and the list keep what it did. The callbacks
// hold a pointer to this object, so it must stay in place until the flow has finished.
struct Recorder {
    bool exiting = false;
    CloseActionChoice stored;
    // Empty stands for a dialog closed without a choice.
    std::optional<CloseActionResult> answer;
    int asked = 0;
    int hidden = 0;
    int exited = 0;
    QStringList saved;

    CloseFlowServices services()
    {
        CloseFlowServices s;
        s.isExiting = [this] { return exiting; };
        s.loadCloseAction = [this]() -> QCoro::Task<CloseActionChoice> { co_return stored; };
        s.saveCloseAction = [this](QString action) -> QCoro::Task<> {
            saved << action;
            co_return;
        };
        s.askCloseAction = [this](QQuickItem *) -> QCoro::Task<std::optional<CloseActionResult>> {
            ++asked;
            co_return answer;
        };
        s.hideWindow = [this] { ++hidden; };
        s.exitApplication = [this] { ++exited; };
        return s;
    }
};
} // namespace

class TestCloseFlow : public QObject {
    Q_OBJECT

private slots:
    // The confirmed flag, not the stored action, decides whether the dialog opens: rows with it
    // set expect the action at once, the others expect a question first.
    void closeTable_data()
    {
        QTest::addColumn<QString>("storedAction");
        QTest::addColumn<bool>("confirmed");
        // "" for a cancelled dialog.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("asked");
        // "hide", "exit" or "nothing".
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("saved");

        QTest::newRow("confirmed minimize hides at once") << "minimize" << true << "" << false << false << "hide" << "";
        QTest::newRow("confirmed exit leaves at once") << "exit" << true << "" << false << false << "exit" << "";
        QTest::newRow("first close, plain confirm exits, nothing saved") << "exit" << false << "exit" << false << true << "exit" << "";
        QTest::newRow("minimize remembered") << "exit" << false << "minimize" << true << true << "hide" << "minimize";
        QTest::newRow("minimize this once") << "exit" << false << "minimize" << false << true << "hide" << "";
        QTest::newRow("exit remembered") << "exit" << false << "exit" << true << true << "exit" << "exit";
        // With chosen empty no answer is built, so the remember flag of this row does not reach
        // the flow.
        QTest::newRow("cancelled: window stays") << "exit" << false << "" << true << true << "nothing" << "";
        // A stored minimize that was not confirmed must not run by itself: the dialog gives no
        // answer and the hide count stays 0.
        QTest::newRow("unconfirmed minimize still asks") << "minimize" << false << "" << false << true << "nothing" << "";
    }
    void closeTable()
    {
        QFETCH(QString, storedAction);
        QFETCH(bool, confirmed);
        QFETCH(QString, chosen);
        QFETCH(bool, remember);
        QFETCH(bool, asked);
        QFETCH(QString, outcome);
        QFETCH(QString, saved);

        Recorder r;
        r.stored = {storedAction, confirmed};
        if (!chosen.isEmpty())
            r.answer = CloseActionResult{chosen, remember};
        QQuickItem context;
        awaitTask(runCloseFlow(&context, r.services()));

        QCOMPARE(r.asked > 0, asked);
        QCOMPARE(r.hidden, outcome == QLatin1String("hide") ? 1 : 0);
        QCOMPARE(r.exited, outcome == QLatin1String("exit") ? 1 : 0);
        // An empty column means no save at all, not a save of an empty string, so it becomes an
        // empty list.
        QCOMPARE(r.saved, saved.isEmpty() ? QStringList() : QStringList{saved});
    }

    // The answer is exit and remember, so a dialog opened by mistake would show in the asked
    // count, the exit count and the saved list.
    void nothingOnceExiting()
    {
        Recorder r;
        r.exiting = true;
        r.answer = CloseActionResult{QStringLiteral("exit"), true};
        QQuickItem context;
        awaitTask(runCloseFlow(&context, r.services()));
        QCOMPARE(r.asked, 0);
        QCOMPARE(r.exited + r.hidden, 0);
        QVERIFY(r.saved.isEmpty());
    }

    // With no item to open the dialog over, the flow ends without asking, and the exit answer held
    // ready must not be used.
    void noDialogWithoutContext()
    {
        Recorder r;
        r.answer = CloseActionResult{QStringLiteral("exit"), false};
        awaitTask(runCloseFlow(nullptr, r.services()));
        QCOMPARE(r.asked, 0);
        QCOMPARE(r.exited, 0);
    }
};

QTEST_MAIN(TestCloseFlow)
#include "tst_close_flow.moc"
