// Which quality an open starts with, and the headers each option is sent with.
#include "models/PlayInfo.h"
#include "playback/source/QualityChoice.h"

#include <QtTest>

using namespace tavik;

namespace {

// "label:url:vip" items ("-" for no address, "v" for VIP).
QList<QualityOption> optionsOf(const QString &spec)
{
    // Blanks part the items, so a label in a spec cannot hold one. A missing part reads as empty:
    // "1080P:b" is a free option, "4K:a:v" a VIP one, "720P:-" one without an address. An empty
    // spec gives an empty list.
    QList<QualityOption> out;
    for (const QString &item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        QualityOption option;
        option.label = parts.value(0);
        option.url = parts.value(1) == QLatin1String("-") ? QString() : QStringLiteral("https://cdn.test/") + parts.value(1);
        option.vipOnly = parts.value(2) == QLatin1String("v");
        out.append(option);
    }
    return out;
}

} // namespace

class TestQualityChoice : public QObject {
    Q_OBJECT
private slots:
    // Rows that differ in one input belong together: the same list is tried with and without a
    // preference, or signed in and signed out. The order of the items matters, because several
    // rows expect the first one that fits.
    void pickQuality_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("replyLabel");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("vipAllowed");
        QTest::addColumn<QString>("chosenUrl");
        QTest::addColumn<QString>("chosenLabel");
        // Even with nothing to choose from an option comes back, with an empty address and a
        // default label, so the address tells whether there is anything to play.
        QTest::newRow("empty list") << "" << "" << "" << false << "" << "默认";
        QTest::newRow("signed out, VIP 4K default beside free 1080P")
            << "4K:a:v 1080P:b" << "4K" << "" << false << "https://cdn.test/b" << "1080P";
        // Signed in and without a preference, 1080P wins over the 4K named by the reply.
        QTest::newRow("signed in, 4K and 1080P") << "4K:a 1080P:b" << "4K" << "" << true << "https://cdn.test/b"
                                                 << "1080P";
        QTest::newRow("signed in, preferring 4K") << "4K:a 1080P:b" << "4K" << "4k" << true << "https://cdn.test/a"
                                                  << "4K";
        // Blanks and letter case are ignored in the match, while the result keeps the option's own
        // spelling, "1080p".
        QTest::newRow("preference with blanks and capitals") << "720p:a 1080p:b" << "720p" << "1080 P" << false
                                                             << "https://cdn.test/b" << "1080p";
        QTest::newRow("signed out may not prefer VIP") << "1080P:a:v 720P:b" << "720P" << "1080P" << false
                                                       << "https://cdn.test/b" << "720P";
        // There is no 1080P here, and the reply's own label does not decide either: the first
        // option is taken, not the UHD one.
        QTest::newRow("signed in, only UHD labels") << "2160p:a UHD:b" << "UHD" << "" << true << "https://cdn.test/a"
                                                    << "2160p";
        // The opposite of the signed-in case: signed out, the reply's 720P is kept although a free
        // 1080P is in the list.
        QTest::newRow("signed out gets the free default") << "1080P:a 720P:b" << "720P" << "" << false
                                                          << "https://cdn.test/b" << "720P";
        QTest::newRow("VIP default falls to first free") << "1080P:a:v 720P:b 480P:c" << "1080P" << "" << false
                                                         << "https://cdn.test/b" << "720P";
        // With no free option left, one that has an address is returned although it is VIP. The
        // first is passed over because it has none.
        QTest::newRow("only VIP qualities") << "1080P:-:v 720P:b:v" << "1080P" << "" << false << "https://cdn.test/b"
                                            << "720P";
        // When no option has an address, the preference and the reply's label, both 720P, count
        // for nothing and the first option is returned.
        QTest::newRow("no address anywhere") << "1080P:- 720P:-" << "720P" << "720P" << true << "" << "1080P";
        QTest::newRow("default without address") << "1080P:- 720P:b" << "1080P" << "" << false
                                                 << "https://cdn.test/b" << "720P";
    }
    void pickQuality()
    {
        QFETCH(QString, options);
        QFETCH(QString, replyLabel);
        QFETCH(QString, preferred);
        QFETCH(bool, vipAllowed);
        QFETCH(QString, chosenUrl);
        QFETCH(QString, chosenLabel);
        // The namespace is needed: inside the class the plain name means this test slot, which
        // hides the free function.
        const QualityOption chosen = tavik::pickQuality(optionsOf(options), replyLabel, preferred, vipAllowed);
        QCOMPARE(chosen.url, chosenUrl);
        QCOMPARE(chosen.label, chosenLabel);
    }

    void findQualityByLabel()
    {
        // Two labels are equal apart from letter case, and the first of them has no address. The
        // search has to go past it to the one that can be played. A label of blanks finds nothing,
        // and the VIP option is found only when VIP is allowed.
        const QList<QualityOption> options = optionsOf("1080P:- 1080p:b 4K:c:v");
        QCOMPARE(tavik::findQualityByLabel(options, "  ", true), std::nullopt);
        QCOMPARE(tavik::findQualityByLabel(options, "1080P", false)->url, QStringLiteral("https://cdn.test/b"));
        QCOMPARE(tavik::findQualityByLabel(options, "4k", false), std::nullopt);
        QCOMPARE(tavik::findQualityByLabel(options, "4k", true)->url, QStringLiteral("https://cdn.test/c"));
    }

    void optionKeyJoinsLabelAndAddress()
    {
        const QualityOption option = optionsOf("1080P:b").first();
        // The address is part of the key, so two options with the same label and different
        // addresses stay apart.
        QCOMPARE(qualityOptionKey(option), QStringLiteral("1080P|https://cdn.test/b"));
    }

    // The quality's own headers over the defaults: a name in other letters
    // replaces the default in place, with the quality's spelling.
    void headersOverTheDefaults()
    {
        PlayInfo info;
        PlayQuality quality;
        quality.url = QStringLiteral("https://cdn.test/a.m3u8");
        quality.label = QStringLiteral("1080P");
        quality.isVip = true;
        quality.headers = {{QStringLiteral("user-agent"), QStringLiteral("TavikTest/1")},
                           {QStringLiteral("Referer"), QStringLiteral("https://site.test/")}};
        info.qualities = {quality};
        const QList<QualityOption> options = qualityOptionsOf(info);
        QCOMPARE(options.size(), 1);
        // The replaced entry keeps the first place under the quality's spelling, the untouched
        // default follows, and Referer comes last.
        const HttpHeaders expected{{QStringLiteral("user-agent"), QStringLiteral("TavikTest/1")},
                                   {QStringLiteral("Accept"), QStringLiteral("*/*")},
                                   {QStringLiteral("Referer"), QStringLiteral("https://site.test/")}};
        QCOMPARE(options.first().headers, expected);
        QVERIFY(options.first().vipOnly);

        quality.headers.clear();
        // The list holds a copy of the quality, so clearing the headers above has no effect on it
        // until it is assigned again.
        info.qualities = {quality};
        QCOMPARE(qualityOptionsOf(info).first().headers, defaultHttpHeaders());
    }
};

QTEST_GUILESS_MAIN(TestQualityChoice)
#include "tst_quality_choice.moc"
