#pragma once

#include "JsonReaders.h"

#include <QObject>
#include <QString>

namespace tavik {

// One announcement; its content is the only rich text the program shows.
struct Announcement {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString content MEMBER content FINAL)
public:
    QString title = QStringLiteral("公告");
    QString content;

    bool operator==(const Announcement &) const = default;
};

// Never fails: title "公告" and empty content when the object gives neither.
Announcement parseAnnouncement(const Json &object);

} // namespace tavik
