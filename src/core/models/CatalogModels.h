#pragma once

#include "JsonReaders.h"
#include "ServiceText.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

// The catalogue as the screens see it: titles with their play lines, watch
// positions, history and favourite rows, channels and channel filters.
namespace tavik {

// A title's placeholder gradient: two ARGB colours.
struct PlaceholderColors {
    quint32 start = 0;
    quint32 end = 0;

    bool operator==(const PlaceholderColors &) const = default;
};

// One play line (source) of a title with its episode names.
struct PlayLine {
    Q_GADGET
    Q_PROPERTY(QString play MEMBER play FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QStringList parts MEMBER parts FINAL)
public:
    QString play;
    QString label;
    QStringList parts;

    bool operator==(const PlayLine &) const = default;
};

// A watched place; `seconds` is always in seconds.
struct WatchPoint {
    Q_GADGET
    Q_PROPERTY(QString play MEMBER play FINAL)
    Q_PROPERTY(QString part MEMBER part FINAL)
    Q_PROPERTY(qint64 seconds MEMBER seconds FINAL)
public:
    QString play;
    QString part;
    qint64 seconds = 0;

    bool isSet() const { return !play.isEmpty() || !part.isEmpty() || seconds > 0; }
    bool operator==(const WatchPoint &) const = default;
};

inline const QString kUnknownVideoName = QStringLiteral("未知影片");

struct VideoInfo {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(QString name READ shownName FINAL)
    Q_PROPERTY(QString remark READ shownRemark FINAL)
    Q_PROPERTY(QString summary READ shownSummary FINAL)
    Q_PROPERTY(QString type READ shownType FINAL)
    Q_PROPERTY(QString year READ shownYear FINAL)
    Q_PROPERTY(QString area READ shownArea FINAL)
    Q_PROPERTY(QString director READ shownDirector FINAL)
    Q_PROPERTY(QString actor READ shownActor FINAL)
    Q_PROPERTY(QString poster MEMBER poster FINAL)
    Q_PROPERTY(QString backdrop MEMBER backdrop FINAL)
    Q_PROPERTY(QString thumbnail MEMBER thumbnail FINAL)
    Q_PROPERTY(qint64 channelId MEMBER channelId FINAL)
    Q_PROPERTY(bool isCharge MEMBER isCharge FINAL)
    Q_PROPERTY(bool collected MEMBER collected FINAL)
    Q_PROPERTY(double score MEMBER score FINAL)
    Q_PROPERTY(qint64 commentTotal MEMBER commentTotal FINAL)
    Q_PROPERTY(tavik::WatchPoint history MEMBER history FINAL)
    Q_PROPERTY(QColor placeholderStart READ placeholderStart FINAL)
    Q_PROPERTY(QColor placeholderEnd READ placeholderEnd FINAL)
public:
    QString id;
    QString name = kUnknownVideoName;
    QString remark;
    QString summary;
    QString type;
    QString year;
    QString area;
    QString director;
    QString actor;
    QString poster;
    QString backdrop;
    QString thumbnail;
    QList<PlayLine> lines;
    qint64 channelId = 0;
    bool isCharge = false;
    bool collected = false;
    double score = 0;
    qint64 commentTotal = 0;
    WatchPoint history;
    PlaceholderColors placeholderColors;

    // What the views show (the service's text without direction tricks).
    QString shownName() const { return shownServiceText(name); }
    QString shownRemark() const { return shownServiceText(remark); }
    QString shownSummary() const { return shownServiceText(summary); }
    QString shownType() const { return shownServiceText(type); }
    QString shownYear() const { return shownServiceText(year); }
    QString shownArea() const { return shownServiceText(area); }
    QString shownDirector() const { return shownServiceText(director); }
    QString shownActor() const { return shownServiceText(actor); }
    QColor placeholderStart() const { return QColor::fromRgba(placeholderColors.start); }
    QColor placeholderEnd() const { return QColor::fromRgba(placeholderColors.end); }
    bool operator==(const VideoInfo &) const = default;
};

// One row of the watch history or of the favourites.
struct HistoryItem {
    Q_GADGET
    Q_PROPERTY(QString videoId MEMBER videoId FINAL)
    Q_PROPERTY(QString name READ shownName FINAL)
    Q_PROPERTY(QString poster MEMBER poster FINAL)
    Q_PROPERTY(QString remark READ shownRemark FINAL)
    Q_PROPERTY(QString play MEMBER play FINAL)
    Q_PROPERTY(QString part MEMBER part FINAL)
    Q_PROPERTY(qint64 seconds MEMBER seconds FINAL)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt FINAL)
public:
    QString videoId;
    QString name = kUnknownVideoName;
    QString poster;
    QString remark;
    QString play;
    QString part;
    qint64 seconds = 0;
    QString updatedAt;

    // What the views show (the service's text without direction tricks).
    QString shownName() const { return shownServiceText(name); }
    QString shownRemark() const { return shownServiceText(remark); }
    bool operator==(const HistoryItem &) const = default;
};

struct Channel {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id FINAL)
    Q_PROPERTY(QString name READ shownName FINAL)
    Q_PROPERTY(qint64 order MEMBER order FINAL)
public:
    qint64 id = 0;
    QString name = QStringLiteral("频道");
    qint64 order = 0;

    // What the views show (the service's text without direction tricks).
    QString shownName() const { return shownServiceText(name); }
    bool operator==(const Channel &) const = default;
};

struct ChannelOptions {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id FINAL)
    Q_PROPERTY(QString name READ shownName FINAL)
    Q_PROPERTY(QStringList areas MEMBER areas FINAL)
    Q_PROPERTY(QStringList types MEMBER types FINAL)
    Q_PROPERTY(QStringList years MEMBER years FINAL)
public:
    qint64 id = 0;
    QString name = QStringLiteral("频道");
    QStringList areas;
    QStringList types;
    QStringList years;

    // What the views show (the service's text without direction tricks).
    QString shownName() const { return shownServiceText(name); }
    bool operator==(const ChannelOptions &) const = default;
};

VideoInfo parseVideoInfo(const Json &object);
// The object items of the reply's list whose id is not empty, in reply order.
QList<VideoInfo> parseVideoList(const Json &reply);
QList<PlayLine> parsePlayLines(const Json &value);
QStringList parseTextList(const Json &value);
QStringList splitCommaList(const QString &text);
WatchPoint parseWatchPoint(const Json &value);
// 0 for 0 or less, seconds below 10000, milliseconds (rounded) from there on.
qint64 watchSeconds(qint64 value);
HistoryItem parseHistoryItem(const Json &object);
QList<HistoryItem> parseHistoryList(const Json &reply);

// One page of the history or the favourites: the rows with a video id, and
// how many rows the reply held, bad ones included, which is what tells
// whether another page may follow.
struct HistoryPage {
    QList<HistoryItem> items;
    qsizetype replyRows = 0;
    bool operator==(const HistoryPage &) const = default;
};
HistoryPage parseHistoryPage(const Json &reply);
Channel parseChannel(const Json &object);
ChannelOptions parseChannelOptions(const Json &object);

// The gradient of the seed text (the id, else the name); stable within a run.
PlaceholderColors placeholderColorsFor(const QString &seed);

// A title from a list completed by its detail reply; keeps the list item's gradient.
VideoInfo mergeVideoDetail(const VideoInfo &base, const VideoInfo &detail);

} // namespace tavik
