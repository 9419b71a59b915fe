#pragma once

#include <QString>
#include <optional>

namespace tavik {

// Bytes in MiB: no decimals from 100 on, one from 10 on, else two; " MB".
QString formatMegabytes(qint64 bytes);
// "已下载 5.50 MB / 10.0 MB (55%)", or without a total "已下载 5.50 MB".
QString formatDownloadProgress(qint64 received, std::optional<qint64> total);

} // namespace tavik
