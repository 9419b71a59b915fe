#include "FeedParser.h"

#include "FeedUrls.h"
#include "error/AppError.h"

#include <yaml-cpp/yaml.h>

#include <cmath>

namespace tavik {

namespace {
// How deep a YAML feed may nest; a feed is a few levels deep.
constexpr int kMaxYamlDepth = 64;

Json fromYaml(const YAML::Node &node, int depth)
{
    if (depth > kMaxYamlDepth)
        throw AppError(QStringLiteral("更新源内容格式非法"), QStringLiteral("YAML 嵌套过深"));
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        Json object = Json::object();
        for (const auto &entry : node) {
            const QString key = entry.first.IsNull() ? QString()
                                                     : QString::fromStdString(entry.first.Scalar()).trimmed();
            object[key.toStdString()] = fromYaml(entry.second, depth + 1);
        }
        return object;
    }
    case YAML::NodeType::Sequence: {
        Json list = Json::array();
        for (const auto &item : node)
            list.push_back(fromYaml(item, depth + 1));
        return list;
    }
    case YAML::NodeType::Scalar:
        return node.Scalar();
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
        return nullptr;
    }
    return nullptr;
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
    if (trimmed.startsWith(QLatin1Char('{'))) {
        Json document = parseJsonText(utf8);
        if (document.is_discarded())
            throw AppError(QStringLiteral("更新源内容格式非法"), QStringLiteral("JSON 无法解析"));
        return document.is_object() ? document : Json::object();
    }
    try {
        const YAML::Node root = YAML::Load(utf8);
        return root.IsMap() ? fromYaml(root, 0) : Json::object();
    } catch (const YAML::Exception &error) {
        throw AppError(QStringLiteral("更新源内容格式非法"), QString::fromStdString(error.msg));
    }
}

UpdateInfo parseUpdateInfo(const QString &feedUrl, const Json &document)
{
    const Json &data = jsonMember(document, "data");
    const Json &root = data.is_object() ? data : document;
    static const Json kEmpty = Json::object();
    const Json *file = &kEmpty;
    const Json &files = jsonMember(root, "files");
    if (files.is_array()) {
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
    if (!info.size)
        info.size = readSize(jsonMember(root, "size"));
    info.sha512 = readFirstText(*file, {"sha512"});
    if (info.sha512.isEmpty())
        info.sha512 = readFirstText(root, {"sha512"});
    return info;
}

} // namespace tavik
