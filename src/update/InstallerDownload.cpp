#include "InstallerDownload.h"

#include "FeedUrls.h"
#include "InstallerSignature.h"
#include "UpdateHttp.h"
#include "error/AppError.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <unistd.h>

namespace tavik {

namespace {
constexpr auto kFolderName = "tavik-updates";
const QString kForbidden = QStringLiteral("\\/:*?\"<>|");

QString folderOrDefault(const QString &wanted)
{
    return wanted.isEmpty() ? QDir(platform::tempFolder()).filePath(QLatin1String(kFolderName)) : wanted;
}

QString replaceForbidden(QString name)
{
    for (QChar &c : name) {
        if (kForbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return name;
}

bool isReservedDeviceName(const QString &name)
{
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name.trimmed()).hasMatch();
}

bool hasControlCharacter(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

bool isSafeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.endsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char(' ')) && !hasControlCharacter(name)
        && !isReservedDeviceName(name);
}

// The digest of the file, read in pieces; none when it cannot be read. Runs
// on a pool thread, so it never throws.
std::optional<QString> sha512Base64(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha512);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toBase64());
}

[[noreturn]] void failAndDelete(const QString &path, const AppError &error)
{
    deleteInstallerQuietly(path);
    throw error;
}

QString timeoutDetail(const DownloadOptions &options, const UpdateHttpTimeout &timeout)
{
    return QStringLiteral("connect=%1s idle=%2s error=%3")
        .arg(options.responseLimit.count() / 1000)
        .arg(options.idleLimit.count() / 1000)
        .arg(timeout.text());
}

// Download files still being written, so that the end of the program can
// delete them. Touched on the main thread only.
QSet<QString> &unfinishedDownloads()
{
    static QSet<QString> paths;
    return paths;
}

// A download file from the first byte to the end of its call: whatever ends
// the call (a failure, the task dropped mid-wait, the end of the program),
// the partial file goes with it. After the final rename there is nothing
// left to delete.
class UnfinishedDownload {
public:
    explicit UnfinishedDownload(QString path) : m_path(std::move(path)) { unfinishedDownloads().insert(m_path); }
    ~UnfinishedDownload()
    {
        unfinishedDownloads().remove(m_path);
        deleteInstallerQuietly(m_path);
    }
    UnfinishedDownload(const UnfinishedDownload &) = delete;
    UnfinishedDownload &operator=(const UnfinishedDownload &) = delete;

private:
    QString m_path;
};

struct Received {
    qint64 total = 0;
    std::optional<qint64> expected;
};

// Steps 4 to 8 of a download: the response, its checks and the body into
// `file`. Throws on every refusal; the caller deletes what was written. The
// caller awaits it at once, so its references stay valid.
QCoro::Task<Received> receiveInto(UpdateHttpGet &get, QFile &file, const QString &address, qint64 declared,
                                  qint64 ceiling, const DownloadProgress &onProgress, const DownloadOptions &options)
{
    auto waitForResponseTask = get.waitForResponse(options.responseLimit);
    co_await waitForResponseTask;
    if (get.status() != 200)
        throw AppError(QStringLiteral("更新包下载失败"), QStringLiteral("HTTP %1: %2").arg(get.status()).arg(address));
    const std::optional<qint64> length = get.contentLength();
    if (length && *length > ceiling)
        throw AppError(QStringLiteral("更新包大小超过安全上限"),
                       QStringLiteral("content-length=%1 limit=%2").arg(*length).arg(ceiling));
    if (declared > 0 && length && *length != declared)
        throw AppError(QStringLiteral("更新包大小校验失败"),
                       QStringLiteral("expected=%1 content-length=%2").arg(declared).arg(*length));
    Received got;
    got.expected = declared > 0 ? std::optional<qint64>(declared) : (length && *length >= 1 ? length : std::nullopt);
    if (onProgress)
        onProgress(0, got.expected);
    // A fresh file each attempt, created here and by nobody else.
    QFile::remove(file.fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw AppError(QStringLiteral("无法写入更新包"), file.errorString());
    // Held while the file is open: the sweep of leftovers at the next check
    // (of this or another instance of the program) leaves it alone.
    platform::tryLockExclusive(file);
    while (true) {
        auto nextChunkTask = get.nextChunk(options.idleLimit);
        const std::optional<QByteArray> chunk = co_await nextChunkTask;
        if (!chunk)
            break;
        got.total += chunk->size();
        if (got.total > ceiling) {
            get.cancel();
            throw AppError(QStringLiteral("更新包大小超过安全上限"),
                           QStringLiteral("received=%1 limit=%2").arg(got.total).arg(ceiling));
        }
        if (file.write(*chunk) != chunk->size())
            throw AppError(QStringLiteral("无法写入更新包"), file.errorString());
        if (onProgress)
            onProgress(got.total, got.expected);
    }
    if (!file.flush())
        throw AppError(QStringLiteral("无法写入更新包"), file.errorString());
    co_return got;
}
} // namespace

void deleteUnfinishedDownloads()
{
    for (const QString &path : std::as_const(unfinishedDownloads()))
        deleteInstallerQuietly(path);
    unfinishedDownloads().clear();
}

void removeUnfinishedDownloads(const QString &wanted)
{
    const QString folder = folderOrDefault(wanted);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::geteuid())
        return;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.download")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (!unfinishedDownloads().contains(path))
            platform::removeUnlessLocked(path);
    }
}

QString updateFolder(const QString &wanted)
{
    const QString folder = folderOrDefault(wanted);
    const QFileInfo before(folder);
    if (before.isSymLink())
        throw AppError(QStringLiteral("更新目录不安全"), folder);
    if (!before.exists() && !platform::makePrivateDirs(folder))
        throw AppError(QStringLiteral("无法创建更新目录"), folder);
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::geteuid())
        throw AppError(QStringLiteral("更新目录不安全"), folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return info.absoluteFilePath();
}

QString installerFileName(const UpdateInfo &info)
{
    const QString fallback = replaceForbidden(QStringLiteral("tavik-update-") + info.version + QStringLiteral(".exe"));
    QString name;
    const QUrl url(info.downloadUrl.trimmed(), QUrl::TolerantMode);
    if (url.isValid()) {
        const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        if (!segments.isEmpty())
            name = QUrl::fromPercentEncoding(segments.last().toUtf8()).trimmed();
    }
    if (!name.isEmpty()) {
        // Control characters are judged before they would be replaced.
        if (hasControlCharacter(name))
            return isSafeName(fallback) ? fallback : QStringLiteral("tavik-update.exe");
        name = replaceForbidden(name);
    }
    if (isSafeName(name))
        return name;
    return isSafeName(fallback) ? fallback : QStringLiteral("tavik-update.exe");
}

QCoro::Task<QString> downloadUpdate(UpdateInfo info, DownloadProgress onProgress, DownloadOptions options)
{
    const QString address = info.downloadUrl.trimmed();
    const std::optional<QUrl> url = parseHttpUri(address);
    if (!url)
        throw AppError(QStringLiteral("更新包下载地址非法"));
    if (url->scheme().toLower() != QLatin1String("https"))
        throw AppError(QStringLiteral("更新包必须使用 HTTPS"), address);

    const QDir folder(updateFolder(options.folder));
    const QString finalPath = folder.filePath(installerFileName(info));
    if (QFileInfo(finalPath).absolutePath() != folder.absolutePath())
        throw AppError(QStringLiteral("更新包文件名非法"));
    const QString downloadPath = finalPath + QStringLiteral(".download");

    const qint64 declared = info.size.value_or(0);
    if (declared > DownloadOptions::kMaxInstallerBytes)
        throw AppError(QStringLiteral("更新包声明大小超过安全上限"),
                       QStringLiteral("size=%1 limit=%2").arg(declared).arg(DownloadOptions::kMaxInstallerBytes));
    const qint64 ceiling = declared >= 1 ? declared : DownloadOptions::kMaxInstallerBytes;

    // Every failure below deletes the download file. Failures are caught as
    // values and raised after the handler: a throw from inside a handler of
    // a coroutine is one of the forms GCC 12 miscompiles.
    Received got;
    std::exception_ptr failure;
    const UnfinishedDownload unfinished(downloadPath);
    {
        UpdateHttpGet get(*url);
        QFile file(downloadPath);
        try {
            auto receiveIntoTask = receiveInto(get, file, address, declared, ceiling, onProgress, options);
            got = co_await receiveIntoTask;
        } catch (const UpdateHttpTimeout &timeout) {
            failure = std::make_exception_ptr(AppError(QStringLiteral("更新包下载超时"), timeoutDetail(options, timeout)));
        } catch (...) {
            failure = std::current_exception();
        }
        file.close();
        get.cancel();
    }
    if (failure) {
        deleteInstallerQuietly(downloadPath);
        std::rethrow_exception(failure);
    }

    if (declared > 0 && declared != got.total)
        failAndDelete(downloadPath, AppError(QStringLiteral("更新包大小校验失败"),
                                             QStringLiteral("expected=%1 actual=%2").arg(declared).arg(got.total)));
    const QString wanted = info.sha512.trimmed();
    if (wanted.isEmpty())
        failAndDelete(downloadPath, AppError(QStringLiteral("更新包校验失败"), QStringLiteral("更新源未提供 sha512，拒绝安装")));
    // Named before the wait: GCC 12 destroys some temporaries of a co_await
    // expression twice.
    QFuture<std::optional<QString>> hashing = QtConcurrent::run(sha512Base64, downloadPath);
    const std::optional<QString> actual = co_await hashing;
    if (!actual)
        failAndDelete(downloadPath, AppError(QStringLiteral("无法读取更新包"), downloadPath));
    if (*actual != wanted)
        failAndDelete(downloadPath, AppError(QStringLiteral("更新包 sha512 校验失败")));
    deleteInstallerQuietly(finalPath);
    if (!QFile::rename(downloadPath, finalPath))
        failAndDelete(downloadPath, AppError(QStringLiteral("无法保存更新包"), finalPath));
    if (onProgress)
        onProgress(got.total, got.expected);
    co_return finalPath;
}

} // namespace tavik
