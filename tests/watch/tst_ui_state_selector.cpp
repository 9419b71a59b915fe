// A view bound through a selector is rebuilt for its own slice only.
#include "UiStateSelector.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "playback/ui/PlayerUiSlices.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;

// One publisher feeds a selector for each slice, and a spy on each selector's valueChanged stands
// in for the view bound to it. Every update then has to reach exactly the slices that hold the
// changed field, since each signal more would rebuild a view for nothing.
class TestUiStateSelector : public QObject {
    Q_OBJECT
private slots:
    void aSliceChangeRebuildsOnlyItsSubscribers()
    {
        PlayerUiPublisher publisher([] { return true; }, nullptr);
        // The order matters twice: rebuilt() reports names in this order, so an expected list of
        // two must follow it, and selectors[7] below is "volume".
        const QStringList names{"danmakuLayer", "decodeGuide", "danmakuBar", "qualityMenu", "speedMenu",
                                "enhanceMenu", "settingsMenu", "volume", "fullscreen"};
        std::vector<std::unique_ptr<UiStateSelector>> selectors;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QString &name : names) {
            auto selector = std::make_unique<UiStateSelector>();
            selector->setSlice(name);
            selector->setSource(publisher.notifiers());
            // A selector has a value as soon as it has a slice and a source, before the first
            // update. A slice name it does not know would be caught here, with the name in the
            // message.
            QVERIFY2(selector->value().isValid(), qPrintable(name));
            // The spy starts after the slice and source are set, so signals from the set-up are
            // not counted.
            spies.push_back(std::make_unique<QSignalSpy>(selector.get(), &UiStateSelector::valueChanged));
            // Moving the unique_ptr leaves the selector at its address, so the spy stays
            // connected.
            selectors.push_back(std::move(selector));
        }
        // Names the selectors that signalled since the last call and clears their counts, so each
        // check covers only the updates just before it. Several signals from one selector still
        // give its name once.
        const auto rebuilt = [&] {
            QStringList out;
            for (std::size_t i = 0; i < spies.size(); ++i) {
                if (spies[i]->count() > 0)
                    out << names[int(i)];
                spies[i]->clear();
            }
            return out;
        };

        publisher.updatePlayerUiState({.volume = 30.0});
        QCOMPARE(rebuilt(), QStringList{"volume"});
        QCOMPARE(selectors[7]->value().value<VolumeSlice>().volume, 30.0);

        // Two slices carry the speed, so both are rebuilt, and the speed menu is not alone in the
        // list.
        publisher.updatePlayerUiState({.playbackSpeed = 1.5});
        QCOMPARE(rebuilt(), (QStringList{"danmakuLayer", "speedMenu"}));

        publisher.updatePlayerUiState({.danmakuColor = 0xFF0000});
        QCOMPARE(rebuilt(), QStringList{"danmakuBar"});

        publisher.updatePlayerUiState({.decodeGuideVisible = true});
        QCOMPARE(rebuilt(), QStringList{"decodeGuide"});

        // The quality menu's note: the track, or the error when there is one.
        publisher.updatePlayerUiState({.videoTrackInfo = QStringLiteral("1920x1080")});
        QCOMPARE(rebuilt(), QStringList{"qualityMenu"});
        // The track set above is still there; the error alone changes the note.
        publisher.updatePlayerUiState({.playbackError = ErrorChange::to(QStringLiteral("失败"))});
        QCOMPARE(rebuilt(), QStringList{"qualityMenu"});

        // The same options in a new list are a change.
        const QList<QualityOption> options{QualityOption{"https://a.example/1.m3u8", {}, "1080P", false}};
        publisher.updatePlayerUiState({.qualityOptions = makeQualityOptionList(options)});
        QCOMPARE(rebuilt(), QStringList{"qualityMenu"});
        // The entries are equal to the last ones, but makeQualityOptionList has built another
        // list, and that is enough for a rebuild.
        publisher.updatePlayerUiState({.qualityOptions = makeQualityOptionList(options)});
        QCOMPARE(rebuilt(), QStringList{"qualityMenu"});

        publisher.updatePlayerUiState({.fullscreen = true});
        QCOMPARE(rebuilt(), QStringList{"fullscreen"});
        // A plain value set again to what it was rebuilds nothing, unlike the list above.
        publisher.updatePlayerUiState({.fullscreen = true});
        QCOMPARE(rebuilt(), QStringList{});
    }

    void anotherSourceIsFollowed()
    {
        PlayerUiPublisher first([] { return true; }, nullptr);
        PlayerUiPublisher second([] { return true; }, nullptr);
        // The two sources must differ in volume before the switch, or the value could not show
        // which one is read.
        second.updatePlayerUiState({.volume = 10.0});
        UiStateSelector selector;
        selector.setSlice(QStringLiteral("volume"));
        selector.setSource(first.notifiers());
        QSignalSpy spy(&selector, &UiStateSelector::valueChanged);
        selector.setSource(second.notifiers());
        // Changing the source signals once by itself, without an update from the new publisher.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(selector.value().value<VolumeSlice>().volume, 10.0);
        // The source left behind must no longer reach the selector, so the count stays at one.
        first.updatePlayerUiState({.volume = 50.0});
        QCOMPARE(spy.count(), 1);
        // Another projection of the same source.
        selector.setSlice(QStringLiteral("fullscreen"));
        // The value's type changes with the slice, with no update in between.
        QVERIFY(selector.value().canConvert<FullscreenSlice>());
    }
};

QTEST_GUILESS_MAIN(TestUiStateSelector)
#include "tst_ui_state_selector.moc"
