#pragma once

#include "JsonReaders.h"

#include <QList>
#include <QMap>
#include <QString>

// The reply of "video.play": the qualities of one episode and the default one.
namespace tavik {

// Header names and values as the reply gives them (merged over the defaults
// when a quality is chosen).
using PlayHeaderMap = QMap<QString, QString>;

struct PlayQuality {
    QString url; // never empty
    PlayHeaderMap headers;
    QString label; // never empty
    QString type = QStringLiteral("hls");
    bool isVip = false;

    bool operator==(const PlayQuality &) const = default;
};

struct PlayInfo {
    // Those of the default quality.
    QString url;
    PlayHeaderMap headers;
    QString label;
    bool isVip = false;
    QList<PlayQuality> qualities; // never empty, in reply order

    bool operator==(const PlayInfo &) const = default;
};

inline const QString kPlayNoAddressMessage = QStringLiteral("播放接口没有返回可播放地址");
inline const QString kPlayEmptyListMessage = QStringLiteral("播放接口返回的清晰度列表为空");
inline const QString kPlayEmptyUrlMessage = QStringLiteral("播放接口返回的地址为空");

// Throws AppError with one of the three messages above.
PlayInfo parsePlayInfo(const Json &data);
PlayInfo parseQualityList(const Json &list, qint64 defaultIndex = 0);
PlayQuality parseQuality(const Json &object);

// A JSON object (or a text holding one) of header names and values; entries
// with an empty name or value are dropped. Never fails.
PlayHeaderMap readHeaders(const Json &value);

QString qualityLabelOf(const Json &object);
// Whether the label names only a codec (H264, HEVC, AV1 ...).
bool isCodecOnlyLabel(const QString &label);
bool isVipQuality(const Json &object);

// The form in which quality labels are compared and stored: trimmed, lower
// case, without any white space. A null text gives "".
QString normalizeQualityLabel(const QString &label);
// The same for a stored value: none (null) gives "", anything else its text form.
QString normalizeQualityLabel(const Json &value);

} // namespace tavik
