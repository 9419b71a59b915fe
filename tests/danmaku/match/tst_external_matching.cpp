// Reading episode numbers, folding titles, telling films from series and
// picking the outside service's series and episode.
#include "danmaku/match/EcmaRegex.h"
#include "danmaku/match/EpisodeNumber.h"
#include "danmaku/match/ExternalMatchMessage.h"
#include "danmaku/match/ExternalPick.h"
#include "danmaku/match/FeatureMatch.h"
#include "danmaku/match/TitleText.h"

#include <QtTest>

using namespace tavik;

namespace {

// -1 stands for none in the tables.
int orNone(std::optional<int> value) { return value.value_or(-1); }

ExternalAnime anime(qint64 id, const QString &title, const QString &type = {})
{
    ExternalAnime a;
    a.id = id;
    a.title = title;
    a.type = type;
    return a;
}

ExternalEpisode episode(qint64 id, const QString &title, const QString &number = {})
{
    ExternalEpisode e;
    e.id = id;
    e.title = title;
    e.number = number;
    return e;
}

// Episodes 1.. with these numbers as text (titles without digits).
QList<ExternalEpisode> numbered(const QList<int> &numbers)
{
    // The id is 100 plus the episode number, not the position, so {1, 2, 4} gives 101, 102 and
    // 104, and a picked id shows which number was matched.
    QList<ExternalEpisode> out;
    for (int n : numbers)
        out.append(episode(100 + n, QStringLiteral(u"某话"), QString::number(n)));
    return out;
}

QList<ExternalEpisode> titledOnly(const QStringList &titles)
{
    // The id is 200 plus the zero-based position, as the size is read before the append: the third
    // title gets 202. The number field stays empty, so a number can come only from the title or
    // the position.
    QList<ExternalEpisode> out;
    for (const QString &t : titles)
        out.append(episode(200 + out.size(), t));
    return out;
}

PlayRequest request(const QString &title, const QString &part)
{
    PlayRequest r;
    r.videoId = QStringLiteral("v1");
    r.line = QStringLiteral("tavik");
    r.title = title;
    r.part = part;
    return r;
}

} // namespace

// QTest pairs a slot with its table by name: x_data fills the rows and x runs once for each of
// them. Renaming one without the other cuts the test off from its data.
class TestExternalMatching : public QObject {
    Q_OBJECT

private slots:
    void episodeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("第12集") << QStringLiteral(u"第12集") << 12;
        QTest::newRow("第 003 话") << QStringLiteral(u"第 003 话") << 3;
        QTest::newRow("第十二集") << QStringLiteral(u"第十二集") << 12;
        QTest::newRow("第一百零五话") << QStringLiteral(u"第一百零五话") << 105;
        QTest::newRow("EP05") << QStringLiteral("EP05") << 5;
        QTest::newRow("Episode 7") << QStringLiteral("Episode 7") << 7;
        QTest::newRow("e12") << QStringLiteral("e12") << 12;
        // The season is passed over and the number after E is taken, so this gives 7 and not 2.
        QTest::newRow("S02E07") << QStringLiteral("S02E07") << 7;
        QTest::newRow("12") << QStringLiteral("12") << 12;
        QTest::newRow("0012") << QStringLiteral("0012") << 12;
        QTest::newRow("title 25") << QStringLiteral(u"进击的巨人 25") << 25;
        // A bare number of five digits is refused as a whole; it must not be cut down to 1234 or
        // 2345.
        QTest::newRow("five digits") << QStringLiteral("12345") << -1;
        QTest::newRow("first pattern wins") << QStringLiteral(u"第12集 EP3") << 12;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("blank") << QStringLiteral(" \t\u3000") << -1;
        QTest::newRow("特别篇") << QStringLiteral(u"特别篇") << -1;
        // A film title with a trailing digit still yields a number. Telling films from series is
        // left to isFeatureTitle and its relatives.
        QTest::newRow("剧场版2") << QStringLiteral(u"剧场版2") << 2;
        QTest::newRow("title ending in five digits") << QStringLiteral(u"星海 20241") << -1;
        QTest::newRow("第2章") << QStringLiteral(u"第2章") << 2;
        // 两 counts as 2 before a unit, so 两千 is 2 × 1000.
        QTest::newRow("第两千篇") << QStringLiteral(u"第两千篇") << 2000;
        QTest::newRow("ep inside a word") << QStringLiteral("deep5") << 5; // pattern 6, not 3
        // The x after the digit defeats the ep pattern, and it also keeps the 5 from counting as a
        // number at the end of the text.
        QTest::newRow("ep needs an end") << QStringLiteral("ep5x") << -1;
        // Engine parity: JavaScript's \s, ASCII \d, case folding of ASCII letters.
        QTest::newRow("ideographic space") << QStringLiteral(u"第\u300012集") << 12;
        QTest::newRow("no-break space") << QStringLiteral(u"EP\u00a009") << 9;
        QTest::newRow("full-width digits") << QStringLiteral(u"第１２集") << -1;
        QTest::newRow("full-width alone") << QStringLiteral(u"１２") << -1;
        QTest::newRow("arabic-indic digits") << QStringLiteral(u"EP\u0665") << -1;
        // Full Unicode case folding would treat U+017F as s and read 7 here. The trailing x keeps
        // the 7 from being found as a number at the end instead.
        QTest::newRow("long s is not s") << QStringLiteral(u"\u017f02e07 x") << -1;
        // Numbering starts at 1.
        QTest::newRow("第0集") << QStringLiteral(u"第0集") << -1;
        QTest::newRow("第零集") << QStringLiteral(u"第零集") << -1;
        QTest::newRow("EP00") << QStringLiteral("EP00") << -1;
        // The limit that refuses the bare 12345 does not apply between 第 and 集: five digits with
        // leading zeros still give 10.
        QTest::newRow("第00010集") << QStringLiteral(u"第00010集") << 10;
    }
    void episodeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(orNone(episodeNumberOf(text)), number);
    }

    void chineseNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("十二") << QStringLiteral(u"十二") << qint64(12);
        QTest::newRow("二十") << QStringLiteral(u"二十") << qint64(20);
        QTest::newRow("一百零五") << QStringLiteral(u"一百零五") << qint64(105);
        QTest::newRow("两千") << QStringLiteral(u"两千") << qint64(2000);
        QTest::newRow("十") << QStringLiteral(u"十") << qint64(10);
        // A zero in front of a unit counts like a missing digit, that is as one, so 零十 is 10 and
        // not 0.
        QTest::newRow("零十") << QStringLiteral(u"零十") << qint64(10);
        QTest::newRow("九") << QStringLiteral(u"九") << qint64(9);
        // Each unit without a digit adds its own value: 10 + 10 = 20.
        QTest::newRow("十十") << QStringLiteral(u"十十") << qint64(20);
        // Unknown characters are skipped without resetting the digit already read: 3 × 10 + 4 =
        // 34.
        QTest::newRow("others ignored") << QStringLiteral(u"三x十a四") << qint64(34);
        // Nothing to read gives 0, not an error. episodeNumberOf in turn reports zero as none, as
        // its 第零集 row shows.
        QTest::newRow("empty") << QString() << qint64(0);
    }
    void chineseNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        QCOMPARE(parseChineseNumber(text), number);
    }

    void chineseNumberStaysBounded()
    {
        // 3,000,000 thousands: past what an episode number can hold.
        const QString thousands(3'000'000, QChar(u'千'));
        // Every bare 千 adds 1000, giving 3,000,000,000. That is above 2,147,483,647, the largest
        // 32-bit int, which is why the sum is a qint64.
        QCOMPARE(parseChineseNumber(thousands), qint64(3'000'000'000));
        // The sum must be refused before it is narrowed to int, otherwise a wrapped value could
        // pass for an episode number.
        QCOMPARE(orNone(episodeNumberOf(u'第' + thousands + u'集')), -1);
        // An ordinary number above one thousand still has to get through, so the bound must not be
        // set too low.
        QCOMPARE(orNone(episodeNumberOf(QStringLiteral(u"第一千零一集"))), 1001);
    }

    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Folding lowers the case and drops brackets, blanks and the hyphen but keeps the contents
        // of the brackets. The colon stays, so Re:Zero becomes re:zero.
        QTest::newRow("brackets and year") << QStringLiteral(u"【TV】Re:Zero - 第二季 (2020)")
                                           << QStringLiteral(u"tvre:zero第二季2020");
        QTest::newRow("full-width parentheses") << QStringLiteral(u"猫咪（OVA）_1") << QStringLiteral(u"猫咪ova1");
        QTest::newRow("ideographic space") << QStringLiteral(u"星海\u3000旅人") << QStringLiteral(u"星海旅人");
        QTest::newRow("square brackets") << QStringLiteral("[A] B") << QStringLiteral("ab");
        QTest::newRow("empty") << QString() << QString();
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldTitle(text), folded);
    }

    void featureTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("feature");
        QTest::newRow("Special Edition") << QStringLiteral("Special Edition") << true;
        QTest::newRow("OVA") << QStringLiteral("OVA") << true;
        // A digit may follow sp, but a letter may not: that is what separates sp1 from spring in
        // the next row.
        QTest::newRow("sp1") << QStringLiteral("sp1") << true;
        QTest::newRow("spring") << QStringLiteral("spring") << false;
        QTest::newRow("电影版") << QStringLiteral(u"电影版") << true;
        QTest::newRow("The Movie") << QStringLiteral("The Movie") << true;
        // No word boundary is needed before "Movie", yet one is needed after it, so "movies" below
        // is refused.
        QTest::newRow("TheMovie") << QStringLiteral("TheMovie") << true;
        QTest::newRow("movies") << QStringLiteral("movies") << false;
        QTest::newRow("OAD 2") << QStringLiteral("OAD 2") << true;
        QTest::newRow("總集編") << QStringLiteral(u"總集編") << true;
        QTest::newRow("劇場版") << QStringLiteral(u"劇場版 x") << true;
        QTest::newRow("ordinary") << QStringLiteral(u"进击的巨人") << false;
        QTest::newRow("blank") << QStringLiteral("  ") << false;
        // "special" inside a longer word does not count, or many ordinary English titles would be
        // taken for specials.
        QTest::newRow("especially") << QStringLiteral("especially") << false;
        // Chinese characters are not ASCII word characters, so a boundary lies between 某 and O and
        // the tag is found without a space.
        QTest::newRow("某某OVA") << QStringLiteral(u"某某OVA") << true;
        // Unlike sp, ova takes no digit directly after it. With a space in between the tag would
        // stand alone, as in "OAD 2" above.
        QTest::newRow("ova2") << QStringLiteral("ova2") << false;
        QTest::newRow("SP after Chinese") << QStringLiteral(u"星海SP") << true;
        QTest::newRow("long s is no s") << QStringLiteral(u"\u017fp") << false;
    }
    void featureTitle()
    {
        QFETCH(QString, text);
        QFETCH(bool, feature);
        QCOMPARE(isFeatureTitle(text), feature);
    }

    void movieTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("movie");
        QTest::newRow("剧场版") << QStringLiteral(u"剧场版") << true;
        QTest::newRow("The Movie") << QStringLiteral("The Movie") << true;
        QTest::newRow("split by a space") << QStringLiteral("Mo vie") << true; // folded first
        // This test is narrower than isFeatureTitle: an OVA is a feature there but not a movie
        // here.
        QTest::newRow("OVA") << QStringLiteral("OVA") << false;
        QTest::newRow("电影") << QStringLiteral(u"电影") << false;
    }
    void movieTitle()
    {
        QFETCH(QString, text);
        QFETCH(bool, movie);
        QCOMPARE(isMovieTitle(text), movie);
    }

    void featureAnime_data()
    {
        QTest::addColumn<ExternalAnime>("series");
        QTest::addColumn<QList<ExternalEpisode>>("episodes");
        QTest::addColumn<bool>("feature");
        // Four episodes with plain titles give no hint of their own, so the series title alone
        // decides this row, and the type alone decides the next.
        QTest::newRow("title") << anime(1, QStringLiteral(u"某某 剧场版")) << numbered({1, 2, 3, 4}) << true;
        QTest::newRow("type") << anime(1, QStringLiteral(u"某某"), QStringLiteral("OVA")) << numbered({1, 2, 3, 4})
                              << true;
        // An empty list says nothing about the series, so it must not count as a short list of
        // specials.
        QTest::newRow("no episodes") << anime(1, QStringLiteral(u"某某")) << QList<ExternalEpisode>() << false;
        QTest::newRow("one film episode") << anime(1, QStringLiteral(u"某某"))
                                          << titledOnly({QStringLiteral("The Movie")}) << true;
        // In a list this short, one special among the episodes marks the whole series as a
        // feature. The next row has four episodes and the same special and is not one: the cut
        // lies between three and four.
        QTest::newRow("three with a special") << anime(1, QStringLiteral(u"某某"))
                                              << titledOnly({QStringLiteral("a"), QStringLiteral(u"特别篇"),
                                                             QStringLiteral("c")})
                                              << true;
        QTest::newRow("four with a special") << anime(1, QStringLiteral(u"某某"))
                                             << titledOnly({QStringLiteral("a"), QStringLiteral(u"特别篇"),
                                                            QStringLiteral("c"), QStringLiteral("d")})
                                             << false;
        QTest::newRow("ordinary series") << anime(1, QStringLiteral(u"某某"), QStringLiteral(u"TV动画"))
                                         << numbered({1, 2}) << false;
    }
    void featureAnime()
    {
        QFETCH(ExternalAnime, series);
        QFETCH(QList<ExternalEpisode>, episodes);
        QFETCH(bool, feature);
        QCOMPARE(isFeatureAnime(series, episodes), feature);
    }

    void weakFeatureMatch_data()
    {
        QTest::addColumn<QString>("playedTitle");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("seriesTitle");
        QTest::addColumn<bool>("weak");
        // A match is weak when the series is a feature, the part has a number above 1, and neither
        // the played title nor the part is itself a feature. The rows below break these conditions
        // one at a time.
        QTest::newRow("episode 2 of a film") << QStringLiteral(u"星海旅人") << QStringLiteral(u"第2集")
                                             << QStringLiteral(u"某某 剧场版") << true;
        // Episode 1 may well be the film itself, so the match is kept.
        QTest::newRow("episode 1") << QStringLiteral(u"星海旅人") << QStringLiteral(u"第1集")
                                   << QStringLiteral(u"某某 剧场版") << false;
        QTest::newRow("played title is a film") << QStringLiteral(u"星海旅人 剧场版") << QStringLiteral(u"第2集")
                                                << QStringLiteral(u"某某 剧场版") << false;
        // "SP 2" does carry the number 2, but the viewer is playing a special, so a special is a
        // fitting match.
        QTest::newRow("part is a special") << QStringLiteral(u"星海旅人") << QStringLiteral(u"SP 2")
                                           << QStringLiteral(u"某某 剧场版") << false;
        QTest::newRow("part without number") << QStringLiteral(u"星海旅人") << QStringLiteral(u"正片")
                                             << QStringLiteral(u"某某 剧场版") << false;
        QTest::newRow("ordinary series") << QStringLiteral(u"星海旅人") << QStringLiteral(u"第5集")
                                         << QStringLiteral(u"星海旅人") << false;
    }
    void weakFeatureMatch()
    {
        QFETCH(QString, playedTitle);
        QFETCH(QString, part);
        QFETCH(QString, seriesTitle);
        QFETCH(bool, weak);
        // The four numbered episodes are plain on purpose: whether the series is a feature depends
        // on its title alone.
        QCOMPARE(isWeakFeatureMatch(anime(7, seriesTitle), numbered({1, 2, 3, 4}), request(playedTitle, part)), weak);
    }

    void pickAnime_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("picked");
        // "AB" comes earlier in the list and contains "B", but an equal title is looked for first
        // and gives 3.
        QTest::newRow("equal fold beats earlier containing") << QStringLiteral("B") << qint64(3);
        QTest::newRow("ab") << QStringLiteral("ab") << qint64(2);
        // With no title alike the first result is taken, so a pick from a filled list always
        // yields a series. Refusing a poor one is up to later checks such as isWeakFeatureMatch.
        QTest::newRow("none matches") << QStringLiteral("x") << qint64(1);
        // The fold "ab2nd" contains both "a" and "ab". List order decides, not the longer overlap,
        // so the result is 1.
        QTest::newRow("played title contains one") << QStringLiteral("AB 2nd") << qint64(1);
        QTest::newRow("fold ignores spacing") << QStringLiteral(" a-b ") << qint64(2);
    }
    void pickAnime()
    {
        QFETCH(QString, title);
        QFETCH(qint64, picked);
        const QList<ExternalAnime> results{anime(1, QStringLiteral("A")), anime(2, QStringLiteral("AB")),
                                           anime(3, QStringLiteral("B"))};
        QCOMPARE(pickExternalAnime(results, title).id, picked);
    }

    void pickEpisode_data()
    {
        QTest::addColumn<QList<ExternalEpisode>>("episodes");
        QTest::addColumn<QString>("part");
        QTest::addColumn<qint64>("picked"); // -1: none
        QTest::newRow("by number") << numbered({1, 2, 3}) << QStringLiteral(u"第3集") << qint64(103);
        // Number 4 sits in third place but is not taken for episode 3. Once the episodes have
        // numbers, position no longer counts, or a gap in the list would attach the wrong
        // comments.
        QTest::newRow("number missing") << numbered({1, 2, 4}) << QStringLiteral(u"第3集") << qint64(-1);
        // None of the titles has a number, so the third place stands for episode 3: 200 + 2 = 202.
        QTest::newRow("by position") << titledOnly({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
                                     << QStringLiteral(u"第3集") << qint64(202);
        QTest::newRow("position beyond the list") << titledOnly({QStringLiteral("a"), QStringLiteral("b")})
                                                  << QStringLiteral(u"第3集") << qint64(-1);
        // With the number field empty the titles are read: EP02 and 第2话 both give 2, which leads
        // to 201.
        QTest::newRow("number from the title") << titledOnly({QStringLiteral(u"第1话"), QStringLiteral(u"第2话")})
                                               << QStringLiteral("EP02") << qint64(201);
        // A part without a number is enough when there is only one episode to choose. With two, as
        // in the next row, the choice is open and nothing is picked.
        QTest::newRow("single without number") << titledOnly({QStringLiteral(u"剧场版")}) << QStringLiteral(u"正片")
                                               << qint64(200);
        QTest::newRow("two without number") << titledOnly({QStringLiteral("a"), QStringLiteral("b")})
                                            << QStringLiteral(u"正片") << qint64(-1);
        // A title containing the part's label settles the choice among several episodes without
        // numbers.
        QTest::newRow("title contains the label")
            << titledOnly({QStringLiteral("a"), QStringLiteral(u"正片 上")}) << QStringLiteral(u"正片") << qint64(201);
        QTest::newRow("empty list") << QList<ExternalEpisode>() << QStringLiteral(u"第1集") << qint64(-1);
    }
    void pickEpisode()
    {
        QFETCH(QList<ExternalEpisode>, episodes);
        QFETCH(QString, part);
        QFETCH(qint64, picked);
        const std::optional<ExternalEpisode> e = pickExternalEpisode(episodes, part);
        // Both branches must be qint64, because QCOMPARE wants the same type on both sides and
        // none is written as -1 in the table.
        QCOMPARE(e ? e->id : qint64(-1), picked);
    }

    void cleanTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("year and kind") << QStringLiteral(u"进击的巨人 2013 TV动画") << QStringLiteral(u"进击的巨人");
        // When cleaning leaves nothing, a placeholder title is returned, so callers get text they
        // can show. Empty input ends the same way.
        QTest::newRow("year alone") << QStringLiteral("2019") << QStringLiteral(u"当前视频");
        // "From" goes together with the ASCII word after it, and the blanks left on both sides
        // close up to one.
        QTest::newRow("from phrase") << QStringLiteral(u"星海 From abc_1 旅人") << QStringLiteral(u"星海 旅人");
        // 2013 occurs inside these digits, but a year must stand free of other digits to be
        // removed.
        QTest::newRow("year inside a number") << QStringLiteral("120134") << QStringLiteral("120134");
        QTest::newRow("web and 2d") << QStringLiteral(u"剑来 WEB 2D动漫") << QStringLiteral(u"剑来");
        QTest::newRow("empty") << QString() << QStringLiteral(u"当前视频");
        QTest::newRow("white space folded") << QStringLiteral(u" a\u3000\u3000b ") << QStringLiteral("a b");
    }
    void cleanTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(cleanAnimeTitle(text), clean);
    }

    void shorten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortened");
        const QString t23 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW");
        // At 23 characters the first 11 and the last 10 are kept around the ellipsis, 22 in all; L
        // and M drop out.
        QTest::newRow("23") << t23 << QStringLiteral(u"ABCDEFGHIJK…NOPQRSTUVW");
        // Exactly 22 characters is the longest title left as it is.
        QTest::newRow("22") << t23.left(22) << t23.left(22);
        // Code points, not UTF-16 units: 23 emoji are 46 units.
        QString emoji;
        for (int i = 0; i < 23; ++i)
            emoji += QString::fromUcs4(U"\U0001F600");
        QString expected;
        for (int i = 0; i < 11; ++i)
            expected += QString::fromUcs4(U"\U0001F600");
        expected += u'…';
        for (int i = 0; i < 10; ++i)
            expected += QString::fromUcs4(U"\U0001F600");
        QTest::newRow("emoji") << emoji << expected;
        // 44 units are 22 emoji, each a surrogate pair, so left(44) splits none of them and the
        // title is just within the limit.
        QTest::newRow("22 emoji kept") << emoji.left(44) << emoji.left(44);
    }
    void shorten()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortened);
        QCOMPARE(shortenTitle(text), shortened);
    }

    void searchQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        // Brackets turn into blanks here, whereas foldTitle joins the pieces: the words must stay
        // apart for the search.
        QTest::newRow("brackets") << QStringLiteral(u"【新番】星海旅人（2024）[TV]") << QStringLiteral(u"新番 星海旅人 2024 TV");
        QTest::newRow("spaces") << QStringLiteral(u"  a \u3000 b ") << QStringLiteral("a b");
        QTest::newRow("empty") << QString() << QString();
        // The closing and opening brackets side by side give two blanks, which fold into one;
        // those at the ends are trimmed.
        QTest::newRow("season in full-width parentheses") << QStringLiteral(u"【番剧名】（第二季）")
                                                          << QStringLiteral(u"番剧名 第二季");
        QTest::newRow("square brackets and parentheses") << QStringLiteral("[Title](2019)") << QStringLiteral("Title 2019");
        QTest::newRow("blanks only") << QStringLiteral(" \t ") << QString();
    }
    void searchQuery()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QCOMPARE(cleanSearchQuery(text), query);
    }

    void matchMessage_data()
    {
        QTest::addColumn<QString>("seriesTitle");
        QTest::addColumn<ExternalEpisode>("ep");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("numbered") << QStringLiteral(u"进击的巨人") << episode(1, QStringLiteral("x"), QStringLiteral("5"))
                                  << 1234 << QStringLiteral(u"已自动匹配《进击的巨人》 第5集（1234条）");
        // With no number field the episode title supplies the 2, written as 第2集 whatever its own
        // wording. A count of 0 changes the text in the parentheses.
        QTest::newRow("no comments") << QStringLiteral(u"进击的巨人") << episode(1, QStringLiteral(u"第2话")) << 0
                                     << QStringLiteral(u"已自动匹配《进击的巨人》 第2集（该集暂无外部弹幕）");
        // The request passed by the test names 第3集, yet no number appears: it is taken from the
        // matched episode, not from what was played.
        QTest::newRow("no number") << QStringLiteral(u"纸飞机") << episode(1, QStringLiteral(u"纸飞机")) << 3
                                   << QStringLiteral(u"已自动匹配《纸飞机》（3条）");
        // Cleaning comes before shortening. Without the year and kind 23 characters remain, one
        // too many, so the first 11 and last 10 are shown.
        QTest::newRow("title cleaned and shortened")
            << QStringLiteral(u"一二三四五六七八九十一二三四五六七八九十一二三 2013 TV动画")
            << episode(1, QStringLiteral("x"), QStringLiteral("1")) << 1
            << QStringLiteral(u"已自动匹配《一二三四五六七八九十一…四五六七八九十一二三》 第1集（1条）");
        // An empty series title is replaced by the played one, whose surrounding blanks in the
        // request are trimmed.
        QTest::newRow("played title stands in") << QString() << episode(1, QStringLiteral("EP3")) << 2
                                                << QStringLiteral(u"已自动匹配《星海旅人》 第3集（2条）");
    }
    void matchMessage()
    {
        QFETCH(QString, seriesTitle);
        QFETCH(ExternalEpisode, ep);
        QFETCH(int, count);
        QFETCH(QString, message);
        QCOMPARE(externalMatchMessage(anime(1, seriesTitle), ep, count,
                                      request(QStringLiteral(u" 星海旅人 "), QStringLiteral(u"第3集"))),
                 message);
    }

    void matchMessageWithoutAnyTitle()
    {
        // The request is left out, so there is no played title to fall back on and the placeholder
        // from the title cleaning appears.
        QCOMPARE(externalMatchMessage(anime(1, QString()), episode(1, QString()), 0),
                 QStringLiteral(u"已自动匹配《当前视频》（该集暂无外部弹幕）"));
    }

    // The translation keeps the meaning of what the patterns do not use
    // specially, and anchors "$" at the very end.
    void ecmaTranslation_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        // White space has to be widened inside a bracketed class too, where the translation must
        // add members and not open a second class.
        QTest::newRow("\\s inside a class") << QStringLiteral("^[\\s_]+$") << false << QStringLiteral(u"_\u3000\u00a0 ")
                                            << true;
        QTest::newRow("vertical tab is white space") << QStringLiteral("^\\s$") << false << QStringLiteral("\v") << true;
        // U+0085 is white space in Unicode but not in JavaScript, so switching on Unicode classes
        // for the whole pattern would be wrong.
        QTest::newRow("next line is not") << QStringLiteral("^\\s$") << false << QStringLiteral(u"\u0085") << false;
        QTest::newRow("\\S") << QStringLiteral("^\\S$") << false << QStringLiteral(u"\u3000") << false;
        QTest::newRow("range folded") << QStringLiteral("^[a-c]+$") << true << QStringLiteral("aBC") << true;
        // Folding must reach the range before it is negated: B equals b, which lies in a-c, so the
        // class refuses it.
        QTest::newRow("negated range folded") << QStringLiteral("^[^a-c]$") << true << QStringLiteral("B") << false;
        QTest::newRow("case kept") << QStringLiteral("^ab$") << false << QStringLiteral("AB") << false;
        // By default PCRE, the engine behind QRegularExpression, lets "$" match before a last line
        // break; JavaScript without the multiline flag does not.
        QTest::newRow("$ before a final newline") << QStringLiteral("a$") << false << QStringLiteral("a\n") << false;
        // é is no word character in ASCII terms, so a boundary lies between it and x. Under
        // Unicode rules there would be none.
        QTest::newRow("\\b ASCII") << QStringLiteral("\\bx") << false << QStringLiteral(u"éx") << true;
        // The escaped bracket must not be taken for the end of the class while the translation
        // walks through it; A then matches through case folding.
        QTest::newRow("escaped bracket") << QStringLiteral("^[\\]a]+$") << true << QStringLiteral("]A") << true;
    }
    void ecmaTranslation()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QRegularExpression re = ecmaRegex(pattern, ignoreCase);
        // An invalid pattern matches nothing, so without this check the rows expecting false would
        // pass on a broken translation.
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QCOMPARE(re.match(text).hasMatch(), matches);
    }
};

QTEST_GUILESS_MAIN(TestExternalMatching)
#include "tst_external_matching.moc"
