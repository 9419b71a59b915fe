#include "Announcement.h"

namespace tavik {

Announcement parseAnnouncement(const Json &o)
{
    Announcement a;
    a.title = readFirstText(o, {"title", "name"}, QStringLiteral("公告"));
    a.content = readFirstText(o, {"content", "message", "body", "desc", "description"});
    return a;
}

} // namespace tavik
