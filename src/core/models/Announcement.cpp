/*
 * Reads an announcement from a JSON object, clipping the title as a name and the content as a
 * body.
 */
#include "Announcement.h"

#include "ServiceText.h"

namespace tavik {

Announcement parseAnnouncement(const Json &o)
{
    Announcement a;
    a.title = clipServiceName(readFirstText(o, {"title", "name"}, QStringLiteral("公告")));
    a.content = clipServiceBody(readFirstText(o, {"content", "message", "body", "desc", "description"}));
    return a;
}

} // namespace tavik
