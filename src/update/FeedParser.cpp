/*
 * Turns the bytes of an update feed, YAML or JSON, into an UpdateInfo. readUpdateFeed decodes the
 * UTF-8, parseFeedText picks the reader by the first character, and parseUpdateInfo looks the
 * fields up in the resulting object. Both readers enforce limits on depth and node count before or
 * during the parse, so an oversized feed is refused early. A feed whose top level is not an object
 * becomes an empty object, which then fails for want of a version.
 */
#include "FeedParser.h"

#include "FeedUrls.h"
#include "error/AppError.h"

#include <QStringDecoder>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <cmath>
#include <sstream>
#include <unordered_map>

namespace tavik {

namespace {

AppError malformedFeed(const QString &detail)
{
    return AppError(QStringLiteral("更新源内容格式非法"), detail);
}

// Builds plain values straight from the YAML reader's events. yaml-cpp shares
// an anchored node among its aliases and leaves expanding them to whoever
// walks the tree; a few hundred bytes of aliases of aliases then expand into
// billions of nodes. Here every alias is expanded as a copy whose size is
// known before it is made, so the limits hold however the feed is written.
class FeedBuilder : public YAML::EventHandler {
public:
    // Moves the document out, so call it once, after parsing. It is null when the text held no
    // document.
    Json take() { return std::move(m_root); }

    void OnDocumentStart(const YAML::Mark &) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark &, YAML::anchor_t anchor) override { deliver(nullptr, anchor, 1, 0); }
    // Scalars are kept as text and their tag is ignored: a plain 12 and a quoted "12" both arrive
    // as the string "12".
    void OnScalar(const YAML::Mark &, const std::string &, YAML::anchor_t anchor, const std::string &value) override
    {
        deliver(value, anchor, 1, 0);
    }
    void OnAlias(const YAML::Mark &, YAML::anchor_t anchor) override
    {
        // deliver() records an anchor once its node is finished, so a node still being read is not
        // found here.
        const auto found = m_anchors.find(anchor);
        // An alias inside the node it names would expand without end.
        if (found == m_anchors.end())
            throw malformedFeed(QStringLiteral("YAML 别名指向未完成的节点"));
        if (++m_aliases > kMaxFeedAliases)
            throw malformedFeed(QStringLiteral("YAML 别名过多"));
        const Anchored &anchored = found->second;
        // The copy is charged at its full size: three aliases of a 50-node value add 150 nodes. It
        // carries no anchor of its own, as the original is already recorded.
        deliver(anchored.value, YAML::NullAnchor, anchored.nodes, anchored.height);
    }

    void OnSequenceStart(const YAML::Mark &, const std::string &, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override
    {
        open(Json::array(), anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark &, const std::string &, YAML::anchor_t anchor, YAML::EmitterStyle::value) override
    {
        open(Json::object(), anchor);
    }
    void OnMapEnd() override { close(); }

private:
    struct Open {
        Json value;
        YAML::anchor_t anchor;
        // The node total before this container was counted; close() subtracts it to get the
        // container's own size.
        std::size_t nodesBefore;
        int height = 0; // levels below this one seen so far
        // Engaged between a map's key and its value, which tells deliver() which of the two comes
        // next.
        std::optional<std::string> key;
    };
    struct Anchored {
        Json value;
        std::size_t nodes;
        int height;
    };

    void count(std::size_t nodes)
    {
        m_nodes += nodes;
        if (m_nodes > kMaxFeedNodes)
            throw malformedFeed(QStringLiteral("YAML 节点过多"));
    }

    void open(Json container, YAML::anchor_t anchor)
    {
        // Checked before the push, so the stack itself never grows past the limit.
        if (int(m_stack.size()) >= kMaxFeedDepth)
            throw malformedFeed(QStringLiteral("YAML 嵌套过深"));
        count(1);
        m_stack.push_back(Open{std::move(container), anchor, m_nodes - 1, 0, std::nullopt});
    }

    void close()
    {
        // Taken off the stack first, so that deliver() finds the parent at the back, or an empty
        // stack for the document.
        Open done = std::move(m_stack.back());
        m_stack.pop_back();
        // For [a, b] read from a total of 0, the sequence and its scalars bring the total to 3, so
        // nodes is 3. The total goes back to 0 and deliver() adds the 3 again; without the reset
        // they would count twice.
        const std::size_t nodes = m_nodes - done.nodesBefore;
        // Its nodes were counted as they came; only the placement is left.
        m_nodes = done.nodesBefore;
        deliver(std::move(done.value), done.anchor, nodes, done.height + 1);
    }

    // One finished value (`nodes` of them, `height` levels of containers)
    // goes into the container being read, or becomes the document.
    void deliver(Json value, YAML::anchor_t anchor, std::size_t nodes, int height)
    {
        // An alias of a value 2 levels high inside 3 open containers reaches level 5, though no
        // container was opened for it.
        if (int(m_stack.size()) + height > kMaxFeedDepth)
            throw malformedFeed(QStringLiteral("YAML 嵌套过深"));
        count(nodes);
        // Stored as a copy before the value is moved into its parent below.
        if (anchor != YAML::NullAnchor)
            m_anchors[anchor] = Anchored{value, nodes, height};
        if (m_stack.empty()) {
            m_root = std::move(value);
            return;
        }
        Open &parent = m_stack.back();
        // Keys pass through here too, so a container used as a key still adds to the height,
        // though its content is dropped.
        parent.height = std::max(parent.height, height);
        if (parent.value.is_array()) {
            parent.value.push_back(std::move(value));
        } else if (!parent.key) {
            // A key is its text trimmed; a null or non-scalar key reads as "".
            parent.key = value.is_string()
                ? QString::fromStdString(value.get_ref<const std::string &>()).trimmed().toStdString()
                : std::string();
        } else {
            // A repeated key overwrites the earlier value, but the nodes of both stay counted.
            parent.value[*parent.key] = std::move(value);
            parent.key.reset();
        }
    }

    std::vector<Open> m_stack;
    std::unordered_map<YAML::anchor_t, Anchored> m_anchors;
    Json m_root;
    std::size_t m_nodes = 0;
    int m_aliases = 0;
};

Json parseYamlFeed(const std::string &utf8)
{
    std::istringstream input(utf8);
    FeedBuilder builder;
    try {
        YAML::Parser parser(input);
        // Reads the first document only; further ones in the same text are ignored.
        parser.HandleNextDocument(builder);
    } catch (const YAML::Exception &error) {
        throw malformedFeed(QString::fromStdString(error.msg));
    }
    Json root = builder.take();
    return root.is_object() ? std::move(root) : Json::object();
}

Json parseJsonFeed(const std::string &utf8)
{
    // Depth is checked on the text itself, before a tree is built.
    if (!jsonTextDepthWithin(utf8, kMaxFeedDepth))
        throw malformedFeed(QStringLiteral("JSON 嵌套过深"));
    std::size_t nodes = 0;
    const auto limitNodes = [&nodes](int, Json::parse_event_t event, Json &) {
        // Keys and closing brackets are not counted: {"a":[1,2]} has 4 nodes, the object, the
        // array and two numbers.
        if (event == Json::parse_event_t::value || event == Json::parse_event_t::object_start
            || event == Json::parse_event_t::array_start) {
            if (++nodes > kMaxFeedNodes)
                throw malformedFeed(QStringLiteral("JSON 节点过多"));
        }
        return true;
    };
    // The last argument turns syntax errors into a discarded value instead of an exception. What
    // the callback throws still gets through.
    Json document = Json::parse(utf8.begin(), utf8.end(), limitNodes, false);
    if (document.is_discarded())
        throw malformedFeed(QStringLiteral("JSON 无法解析"));
    return document.is_object() ? std::move(document) : Json::object();
}

std::optional<qint64> readSize(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return truncateToInt64(value.get<double>());
    const QString text = jsonTextForm(value);
    if (const auto parsed = parseIntegerText(QStringView(text)))
        return *parsed;
    // YAML numbers arrive as text: a real there counts as the number it names.
    if (value.is_string()) {
        // Infinity and NaN name no size, so they count as no size at all.
        if (const auto real = parseRealText(QStringView(text)); real && std::isfinite(*real))
            return truncateToInt64(*real);
    }
    return std::nullopt;
}
} // namespace

Json parseFeedText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw AppError(QStringLiteral("更新源内容为空"));
    const std::string utf8 = trimmed.toStdString();
    // An opening brace settles on JSON; text that then fails to parse is not tried as YAML.
    if (trimmed.startsWith(QLatin1Char('{')))
        return parseJsonFeed(utf8);
    return parseYamlFeed(utf8);
}

UpdateInfo parseUpdateInfo(const QString &feedUrl, const Json &document)
{
    const Json &data = jsonMember(document, "data");
    // The fields may sit under a "data" object; if that is missing or of another type, the top
    // level is used.
    const Json &root = data.is_object() ? data : document;
    static const Json kEmpty = Json::object();
    const Json *file = &kEmpty;
    const Json &files = jsonMember(root, "files");
    if (files.is_array()) {
        // Takes the first entry that is an object: in ["x", {"url": "a"}] that is the second. With
        // none, file stays on the empty object and the lookups below fall back to root.
        for (const Json &entry : files) {
            if (entry.is_object()) {
                file = &entry;
                break;
            }
        }
    }
    UpdateInfo info;
    info.version = readFirstText(root, {"version"});
    info.releaseNotes = readFirstText(root, {"releaseNotes", "release_notes", "notes"});
    QString download = readFirstText(*file, {"url", "path"});
    if (download.isEmpty())
        download = readFirstText(root, {"path", "url", "download_url", "downloadUrl"});
    info.downloadUrl = resolveDownloadUrl(feedUrl, download);
    info.releaseDate = readFirstText(root, {"releaseDate", "release_date"});
    info.size = readSize(jsonMember(*file, "size"));
    // Falls back when the file's size is missing or unreadable; a size of 0 is a value and is
    // kept.
    if (!info.size)
        info.size = readSize(jsonMember(root, "size"));
    info.sha512 = readFirstText(*file, {"sha512"});
    if (info.sha512.isEmpty())
        info.sha512 = readFirstText(root, {"sha512"});
    return info;
}

UpdateInfo readUpdateFeed(const QString &feedUrl, const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder does its work when its result is converted to QString, so the type must be
    // spelled out here for hasError() to mean anything below.
    const QString text = decoder(body);
    if (decoder.hasError())
        throw malformedFeed(QStringLiteral("不是有效的 UTF-8"));
    const UpdateInfo info = parseUpdateInfo(feedUrl, parseFeedText(text));
    // The version is the one field a feed must have; the others may be left empty.
    if (info.version.isEmpty())
        throw malformedFeed(feedUrl);
    return info;
}

} // namespace tavik
