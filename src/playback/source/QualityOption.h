#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <memory>
#include <utility>

namespace tavik {

// HTTP headers in the order they are sent. Header names mean the same in any
// case, so they are compared without regard to it.
using HttpHeaders = QList<std::pair<QString, QString>>;

// One selectable quality of the open video: what the quality menu shows and
// what is opened. The headers may carry cookies or tokens, so they are not
// readable from QML.
struct QualityOption {
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(bool vipOnly MEMBER vipOnly FINAL)
    Q_PROPERTY(QString key READ key FINAL)
public:
    QString url;
    HttpHeaders headers;
    QString label = QStringLiteral("默认");
    bool vipOnly = false;

    // The option's identity in the quality menus: label, "|" and URL.
    QString key() const;

    bool operator==(const QualityOption &) const = default;
};

// The option list is shared between the resolved source and the player's UI
// state and compared by identity, so it is held as one immutable list.
using QualityOptionList = std::shared_ptr<const QList<QualityOption>>;

// The one shared empty list (the start value wherever no options are known yet).
const QualityOptionList &noQualityOptions();
QualityOptionList makeQualityOptionList(QList<QualityOption> options);
// The options as QML reads them (each a QualityOption gadget).
QVariantList toVariantList(const QualityOptionList &options);

QString qualityOptionKey(const QualityOption &option);

// "User-Agent" and "Accept", sent with every option.
const HttpHeaders &defaultHttpHeaders();
// The default headers with `own` laid over them: a header of the same name
// (in any case) is replaced in place by the quality's, in the quality's
// spelling; other names follow in their order.
HttpHeaders withDefaultHeaders(const HttpHeaders &own);

} // namespace tavik

Q_DECLARE_METATYPE(tavik::QualityOption)
