#pragma once

// Internal to the bullet-comment reader: the members of a comment object and
// of its "content", found in one walk instead of one search per key.

#include "JsonReaders.h"

#include <QString>

#include <array>
#include <string_view>

namespace tavik::danmaku_fields {

enum Key : int {
    kContent, kP, kM, kText, kMessage, kComment, kDanmaku, kOverlayKey, kCid, kCommentId, kId,
    kTimePoint, kTimePointCamel, kTimeMs, kTimeMsCamel, kProgress, kTime, kT, kColor, kC, kType, kMode,
    kKeyCount
};

// The slot of a member name, or -1 for names the reader never looks at.
int keyIndex(std::string_view name);

const Json &nullJson();

struct Members {
    std::array<const Json *, kKeyCount> slot{};

    Members() = default;
    explicit Members(const Json &object);
    const Json &operator[](Key k) const { return slot[k] ? *slot[k] : nullJson(); }

    // readFirstText, readFirstInt and readFirstDouble over the found members.
    QString firstText(std::initializer_list<Key> keys) const;
    std::int64_t firstInt(std::initializer_list<Key> keys) const;
    double firstDouble(std::initializer_list<Key> keys) const;
};

// The "content" member as read by the comment reader. A plain text stands for
// the object {"content": text} without building it.
struct Content {
    // The members of a decoded "content" text that the reader looks at.
    static constexpr int kValueCount = 7;
    static int valueIndexOf(int key)
    {
        switch (key) {
        case kContent: return 0;
        case kText: return 1;
        case kM: return 2;
        case kColor: return 3;
        case kC: return 4;
        case kType: return 5;
        case kMode: return 6;
        default: return -1;
        }
    }

    Json decoded;
    std::array<Json, kValueCount> values;
    Members members;
    QString plainText; // null unless the member was a text that is no JSON object

    Content() = default;
    Content(const Content &) = delete;
    Content &operator=(const Content &) = delete;

    // The "content" member of a comment.
    explicit Content(const Json &member);
    explicit Content(const Json &object, bool /*asObject*/) { members = Members(object); }

    QString firstText(std::initializer_list<Key> keys) const
    {
        if (plainText.isNull())
            return members.firstText(keys);
        // Only "content" exists in the single-member form.
        for (const Key k : keys) {
            if (k == kContent)
                return plainText;
        }
        return {};
    }
    std::int64_t firstInt(std::initializer_list<Key> keys) const { return members.firstInt(keys); }

private:
    bool decode(const std::string &json);
};

} // namespace tavik::danmaku_fields
