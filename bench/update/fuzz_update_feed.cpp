// libFuzzer entry for the update feed's reader (`parseFeedText` and
// `parseUpdateInfo` through `readUpdateFeed`): any body either gives an info
// with a version or fails as AppError, and what is read keeps to the limits.
#include "FeedParser.h"
#include "error/AppError.h"
#include "../support/FuzzCheck.h"

#include <vector>

using namespace tavik;
using tavik::fuzz::check;

namespace {

// Values and levels of a document, counted without recursion.
void checkWithinLimits(const Json &document)
{
    std::size_t values = 0;
    std::vector<std::pair<const Json *, int>> pending{{&document, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        ++values;
        // The containers nest at most kMaxFeedDepth levels; a text sits below the last.
        check(depth <= kMaxFeedDepth + 1, "nesting within the limit");
        if (node->is_structured())
            for (const Json &child : *node)
                pending.emplace_back(&child, depth + 1);
    }
    check(values <= kMaxFeedNodes, "values within the limit");
}

const QString kFeedUrl = QStringLiteral("https://u.test/pc/latest.yml");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const UpdateInfo info = readUpdateFeed(kFeedUrl, body);
        check(!info.version.isEmpty(), "an accepted feed has a version");
        check(info.version == info.version.trimmed(), "texts trimmed");
    } catch (const AppError &) {
    }
    // The same text, decoded leniently, through the two readers directly.
    try {
        const Json document = parseFeedText(QString::fromUtf8(body));
        check(document.is_object(), "the feed reads as an object");
        checkWithinLimits(document);
        parseUpdateInfo(kFeedUrl, document);
    } catch (const AppError &) {
    }
    return 0;
}
