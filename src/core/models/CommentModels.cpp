/*
 * Turns loosely shaped service JSON into Comment values. parseCommentPage finds the item list of a
 * reply and hands its object items to parseComment, which tries several member names for a field.
 * The names and the avatar can also come from, or fall back to, other members, so an item with few
 * members still gives a usable Comment.
 */
#include "CommentModels.h"

#include "ServiceText.h"

#include "SimplifiedChinese.h"

namespace tavik {

namespace {

// The comment's own value, else the same keys in its "user" object.
QString textFromCommentThenUser(const Json &o, JsonKeys keys)
{
    QString v = readFirstText(o, keys);
    if (v.isEmpty()) {
        const Json &user = jsonMember(o, "user");
        if (user.is_object())
            v = readFirstText(user, keys);
    }
    return v;
}

} // namespace

Comment parseComment(const Json &o)
{
    Comment c;
    c.id = readFirstText(o, {"id", "cid", "comment_id"});
    c.userName = clipServiceName(textFromCommentThenUser(o, {"uname", "nickname", "nick", "user_name", "name"}));
    // The assignment above has replaced the member's default with an empty text, so the
    // placeholder has to be set again.
    if (c.userName.isEmpty())
        c.userName = kAnonymousUserName;
    c.avatar = textFromCommentThenUser(o, {"pic_url", "avatar", "avatar_url", "face"});
    c.text = toSimplifiedChinese(clipServiceBody(readFirstText(o, {"comments", "comment", "content", "text"})));
    c.createdAt = readFirstText(o, {"created_at", "createdAt", "created_time", "date", "time"});
    c.replyTo = clipServiceName(readFirstText(o, {"last_name", "reply_name"}));
    c.likes = readFirstInt(o, {"hits", "likes", "like_count"});
    c.replyTotal = readFirstInt(o, {"total", "children_total", "reply_total", "replyTotal"});
    c.isVip = readBool(jsonMember(o, "isvip"));
    c.liked = readBool(jsonMember(o, "islike"));
    return c;
}

CommentPage parseCommentPage(const Json &reply)
{
    CommentPage page;
    // A reply that is a bare array has no members to ask: its comments are still read, but the
    // total stays 0.
    if (reply.is_object())
        page.total = readFirstInt(reply, {"total", "count", "comment_total", "commentTotal"});
    for (const Json &item : extractItemList(reply)) {
        if (!item.is_object())
            continue;
        Comment c = parseComment(item);
        // Either an id or a text is enough to keep an item. The user name is no use as a test,
        // since parseComment fills in a placeholder.
        if (!c.id.isEmpty() || !c.text.isEmpty())
            page.comments.append(std::move(c));
    }
    return page;
}

} // namespace tavik
