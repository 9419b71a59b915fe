#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace tavik {

// The filter handed from a channel page through the shell to the filter page.
// "default" in a text field means no restriction. Shared by identity: the
// shell hands the very same object on, and pages compare pointers.
struct FilterQuery {
    Q_GADGET
    QML_VALUE_TYPE(filterQuery)
    Q_PROPERTY(int channelId MEMBER channelId CONSTANT FINAL)
    Q_PROPERTY(QString channelName MEMBER channelName CONSTANT FINAL)
    Q_PROPERTY(QString area MEMBER area CONSTANT FINAL)
    Q_PROPERTY(QString type MEMBER type CONSTANT FINAL)
    Q_PROPERTY(QString year MEMBER year CONSTANT FINAL)
    Q_PROPERTY(QString charge MEMBER charge CONSTANT FINAL)
    Q_PROPERTY(QString sort MEMBER sort CONSTANT FINAL)
public:
    int channelId = 0;
    QString channelName;
    QString area = QStringLiteral("default");
    QString type = QStringLiteral("default");
    QString year = QStringLiteral("default");
    QString charge = QStringLiteral("default"); // "default", "free" or "paid"
    QString sort = QStringLiteral("default");   // "default", "addtime", "hits", "gold", "weight"

    bool operator==(const FilterQuery &) const = default;
};

using FilterQueryPtr = std::shared_ptr<const FilterQuery>;

} // namespace tavik

Q_DECLARE_METATYPE(tavik::FilterQuery)
