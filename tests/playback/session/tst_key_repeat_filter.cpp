// A held arrow key stays one hold however the display reports its repeats:
// X11's unmarked release-and-press pairs, Wayland's marked presses, and
// real taps in between, on virtual time.
#include "FakeClock.h"
#include "playback/session/KeyRepeatFilter.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

int keyOf(QChar c) { return c == u'L' ? Qt::Key_Left : c == u'R' ? Qt::Key_Right : Qt::Key_Space; }
QChar nameOf(int key) { return key == Qt::Key_Left ? u'L' : key == Qt::Key_Right ? u'R' : u'S'; }

} // namespace

class TestKeyRepeatFilter : public QObject {
    Q_OBJECT
private slots:
    // Raw events: "+L" press, "-L" release, "*" marks either as the
    // toolkit's auto-repeat, "@N" gives it the platform's time stamp N (none:
    // the platform gave none), "~N" lets N ms pass. Delivered: "dL" down,
    // "rL" repeat, "uL" up.
    void joinsRepeats_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("delivered");
        QTest::newRow("tap") << "+L ~80 -L ~100" << "dL uL";
        QTest::newRow("marked repeats") << "+L ~500 -L* +L* ~30 -L* +L* ~30 -L ~100" << "dL rL rL uL";
        QTest::newRow("unmarked pairs are repeats") << "+L ~500 -L +L ~30 -L ~2 +L ~30 -L ~100" << "dL rL rL uL";
        QTest::newRow("mixed marks") << "+R ~500 -R* +R* ~30 -R +R ~30 -R ~100" << "dR rR rR uR";
        QTest::newRow("a press after the gap is a new tap") << "+L ~80 -L ~60 +L ~80 -L ~100" << "dL uL dL uL";
        QTest::newRow("another key ends the wait at once") << "+L ~500 -L +R ~80 -R ~100" << "dL uL dR uR";
        QTest::newRow("space between does not join") << "+L ~80 -L +S ~100" << "dL uL dS";
        // X11: a repeat's release and press carry one stamp; a new press has its own.
        QTest::newRow("stamped repeats") << "+L@1000 ~500 -L@1500 +L@1500 ~30 -L@1530 ~2 +L@1530 ~30 -L@1560 ~100"
                                         << "dL rL rL uL";
        QTest::newRow("fast double tap is two taps") << "+R@1000 ~10 -R@1010 ~15 +R@1025 ~10 -R@1035 ~100"
                                                     << "dR uR dR uR";
        QTest::newRow("double tap within a millisecond's gap") << "+R@1000 ~10 -R@1010 +R@1011 ~10 -R@1021 ~100"
                                                               << "dR uR dR uR";
        QTest::newRow("tap then hold") << "+L@1000 ~60 -L@1060 ~15 +L@1075 ~500 -L@1575 +L@1575 ~30 -L@1605 ~100"
                                       << "dL uL dL rL uL";
    }
    void joinsRepeats()
    {
        QFETCH(QString, raw);
        QFETCH(QString, delivered);
        VirtualTime time;
        QStringList out;
        KeyRepeatFilter filter([&out](const PlayerKeyEvent &e) {
            const QChar kind = e.kind == PlayerKeyEvent::Kind::Down ? u'd'
                               : e.kind == PlayerKeyEvent::Kind::Repeat ? u'r'
                                                                        : u'u';
            out << QString(kind) + nameOf(e.key);
            return true;
        });
        for (const QString &token : raw.split(u' ')) {
            if (token.startsWith(u'~')) {
                time.advance(std::chrono::milliseconds(token.mid(1).toInt()));
                continue;
            }
            const auto kind = token[0] == u'+' ? PlayerKeyEvent::Kind::Down : PlayerKeyEvent::Kind::Up;
            const qsizetype at = token.indexOf(u'@');
            const quint64 stamp = at < 0 ? 0 : token.mid(at + 1).remove(u'*').toULongLong();
            QVERIFY(filter.handle({keyOf(token[1]), kind, 0, false}, token.contains(u'*'), stamp));
        }
        QCOMPARE(out.join(u' '), delivered);
    }

    // The filter goes with its session while a release still waits: nothing
    // is delivered afterwards.
    void goneWhileAReleaseWaits()
    {
        VirtualTime time;
        int delivered = 0;
        {
            KeyRepeatFilter filter([&delivered](const PlayerKeyEvent &) { return ++delivered, true; });
            filter.handle({Qt::Key_Left, PlayerKeyEvent::Kind::Down, 0, false}, false);
            filter.handle({Qt::Key_Left, PlayerKeyEvent::Kind::Up, 0, false}, false);
        }
        time.advance(1s);
        QCOMPARE(delivered, 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyRepeatFilter)
#include "tst_key_repeat_filter.moc"
