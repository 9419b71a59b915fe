#pragma once

#include <QFile>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace tavik::test {

// The folder of build/bin/tavik and the stand-in service library.
inline QString testBinDir()
{
    const QString fromEnv = qEnvironmentVariable("TAVIK_BIN_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TAVIK_BUILD_BIN_DIR) : fromEnv;
}

// The stand-in service's journal: one JSON object a line. A line that does
// not parse reads as a discarded value, so a test sees it rather than throws.
template <typename Json = nlohmann::ordered_json>
std::vector<Json> readStandInJournal(const QString &path)
{
    std::vector<Json> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.push_back(Json::parse(line.toStdString(), nullptr, false));
    }
    return lines;
}

} // namespace tavik::test
