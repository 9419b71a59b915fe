// The feed fetch and the installer download against a loopback HTTPS server
// whose certificate comes from a CA made for this run.
#include "AwaitTask.h"
#include "InstallerDownload.h"
#include "InstallerSignature.h"
#include "TestTls.h"
#include "UpdateCheck.h"
#include "UpdateHttp.h"
#include "error/AppError.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {
// Drives the feed fetch, the installer download and the signature check end to end, with a local
// HTTPS server playing the remote side. initTestCase creates the certificate authorities,
// registers the routes and makes the client trust the server, and the network tests depend on
// that. The tests share the server, its request counter, the trusted certificates and one
// temporary folder, so each puts back what it changes. Some routes stall while the server is held,
// so a hold must be followed by a release. Failures are caught as AppError values and compared by
// message and detail.
const qint64 kMiB = 1048576;

// Builds a valid feed of exactly the given number of bytes. The padding is a YAML comment on its
// own line, so the version stays readable. For 1048576 the text is filled to 1048575 and the final
// newline completes it. Sizes below 15 would cut into the version line.
std::string yamlOfSize(qint64 size)
{
    std::string text = "version: 9.9.9\n";
    while (qint64(text.size()) < size - 1)
        text += '#';
    text.resize(size_t(size - 1));
    text += '\n';
    return text;
}

// Holds the response back until the server is released (a stalled peer).
void stallUntilReleased()
{
    // This blocks a server thread, which stays stuck until a test calls release.
    while (!LoopbackHttps::released())
        std::this_thread::sleep_for(10ms);
}

// The updater expects the digest in base64, the form used in the feed's sha512 field.
QString sha512Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toBase64());
}

// Runs the task to its end and hands back the AppError it threw. Success returns an error with the
// text "<no failure>", which a test can compare against or which fails its message check. Other
// exception types pass through and fail the test.
template <typename T>
AppError failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AppError &error) {
        return error;
    }
    return AppError(QStringLiteral("<no failure>"));
}

// Its 200000 bytes reappear in the expected content-length text of the length mismatch row.
const QByteArray kInstaller = QByteArray(200000, 'I');
} // namespace

class TestUpdateNetwork : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCa> m_ca;
    // Signs nothing the server uses; it exists to be trusted in place of the right authority.
    std::unique_ptr<TestCa> m_otherCa;
    std::unique_ptr<LoopbackHttps> m_server;
    // Raised on server threads and read on the test thread, hence atomic.
    std::atomic<int> m_hits{0};
    QTemporaryDir m_folder;

    QString url(const char *path) const { return m_server->base() + QLatin1String(path); }
    // Limits short enough for a stalled transfer to fail quickly. They also show up in the error
    // detail of the stall row, so changing them means changing that text.
    DownloadOptions options() const
    {
        DownloadOptions o;
        o.folder = m_folder.filePath(QStringLiteral("updates"));
        o.responseLimit = 2000ms;
        o.idleLimit = 300ms;
        return o;
    }
    // Hidden and system files are listed too, so that a partial download cannot go unnoticed.
    QStringList leftInFolder() const
    {
        return QDir(m_folder.filePath(QStringLiteral("updates"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Builds the update record directly, so that download tests can state sizes and digests no
    // feed route serves.
    UpdateInfo installer(const char *path, std::optional<qint64> size, QString sha) const
    {
        UpdateInfo info;
        info.version = QStringLiteral("9.9.9");
        info.downloadUrl = url(path);
        info.size = size;
        info.sha512 = std::move(sha);
        return info;
    }

private slots:
    void initTestCase()
    {
        m_ca = std::make_unique<TestCa>();
        m_otherCa = std::make_unique<TestCa>();
        QVERIFY(m_ca->ok() && m_otherCa->ok());
        m_server = std::make_unique<LoopbackHttps>(*m_ca, [this](httplib::SSLServer &s) {
            // Runs before routing and therefore counts requests for unknown paths too. Returning
            // Unhandled lets the normal routes answer.
            s.set_pre_routing_handler([this](const httplib::Request &, httplib::Response &) {
                ++m_hits;
                return httplib::Server::HandlerResponse::Unhandled;
            });
            s.Get("/pc/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                res.set_content("version: 1.10\nreleaseNotes: 新功能\nfiles:\n  - url: Tavik Setup.exe\n    sha512: AAA=\n    size: 42\n", "text/yaml");
            });
            s.Get("/json/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                res.set_content("{\"data\": {\"version\": \"2.0.0+7\", \"path\": \"https://cdn.test/t.exe\"}}", "application/json");
            });
            // The target is a valid feed, so a client that followed the redirect would succeed and
            // the test would notice.
            s.Get("/moved/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                res.status = 301;
                res.set_header("Location", "/pc/latest.yml");
            });
            s.Get("/exact/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                res.set_content(yamlOfSize(kMiB), "text/yaml");
            });
            // Declares one byte over the limit and holds the body back: the
            // client must refuse on the header alone.
            s.Get("/over/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                res.set_content_provider(size_t(kMiB + 1), "text/yaml", [](size_t, size_t, httplib::DataSink &) {
                    stallUntilReleased();
                    // Returning false ends the response without a single body byte.
                    return false;
                });
            });
            s.Get("/streamed/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                // A chunked response declares no length, so the client can find the excess only by
                // counting what it receives.
                res.set_chunked_content_provider("text/yaml", [](size_t, httplib::DataSink &sink) {
                    const std::string body = yamlOfSize(kMiB + 1);
                    sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                });
            });
            s.Get("/slow/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                // Stalls before any header goes out, unlike the oversized route, which sends its
                // headers and holds only the body.
                stallUntilReleased();
                res.set_content("version: 1\n", "text/yaml");
            });
            s.Get("/bad-utf8/latest.yml", [](const httplib::Request &, httplib::Response &res) {
                // The bytes FF and FE cannot occur in valid UTF-8.
                res.set_content(std::string("version: 1\nnotes: \xff\xfe\n"), "text/yaml");
            });
            s.Get("/dl/Tavik.exe", [](const httplib::Request &, httplib::Response &res) {
                res.set_content(kInstaller.toStdString(), "application/octet-stream");
            });
            s.Get("/dl/stall.exe", [](const httplib::Request &, httplib::Response &res) {
                res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink &sink) {
                    // The first call sends 1000 bytes, so the next one arrives with offset 1000
                    // and stalls. The transfer thus stops in mid-body, where the idle limit has to
                    // catch it.
                    if (offset == 0) {
                        const std::string part(1000, 'I');
                        sink.write(part.data(), part.size());
                        return true;
                    }
                    stallUntilReleased();
                    sink.done();
                    return true;
                });
            });
            s.Get("/dl/redirect.exe", [](const httplib::Request &, httplib::Response &res) {
                res.status = 302;
                res.set_header("Location", "/dl/Tavik.exe");
            });
        });
        // The accessor returns a reference to a shared list, so this assignment affects every
        // later request in the process. It must come before the first fetch.
        updateExtraCaCertificates() = QSslCertificate::fromData(m_ca->caPem());
        // fromData returns an empty list for unreadable PEM text; without this check each later
        // test would fail with a vague network error.
        QVERIFY(!updateExtraCaCertificates().isEmpty());
    }

    void cleanupTestCase()
    {
        updateExtraCaCertificates().clear();
        // Stopped here because the handlers use m_hits, which is declared after the server and
        // would be destroyed before it.
        m_server.reset();
    }

    void yamlFeed()
    {
        const UpdateInfo info = awaitTask(fetchUpdateFeed(url("/pc/latest.yml")));
        QCOMPARE(info.version, QStringLiteral("1.10"));
        QCOMPARE(info.releaseNotes, QStringLiteral("新功能"));
        // The relative name is resolved beside the feed, with its space encoded.
        QCOMPARE(info.downloadUrl, url("/pc/Tavik%20Setup.exe"));
        QCOMPARE(info.size.value_or(-1), qint64(42));
        QCOMPARE(info.sha512, QStringLiteral("AAA="));
    }

    void jsonFeed()
    {
        const UpdateInfo info = awaitTask(fetchUpdateFeed(url("/json/latest.yml")));
        QCOMPARE(info.version, QStringLiteral("2.0.0+7"));
        QCOMPARE(info.downloadUrl, QStringLiteral("https://cdn.test/t.exe"));
    }

    // Only the start of the detail is compared, since what follows can vary, such as the port in
    // an address or the number of bytes received.
    void feedFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detailStart");
        QTest::newRow("redirect is a failure") << "/moved/latest.yml" << "读取更新源失败" << "HTTP 301: https://";
        // 1048577 is the declared length, one byte over the limit. The body is being held back, so
        // the refusal cannot come from counting bytes.
        QTest::newRow("declared length over 1 MiB") << "/over/latest.yml" << "更新源内容过大" << "content-length=1048577 limit=1048576";
        QTest::newRow("streamed body over 1 MiB") << "/streamed/latest.yml" << "更新源内容过大" << "received=";
        QTest::newRow("malformed UTF-8") << "/bad-utf8/latest.yml" << "更新源内容格式非法" << "";
        QTest::newRow("missing file") << "/nothing/latest.yml" << "读取更新源失败" << "HTTP 404: ";
    }
    void feedFailures()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(QString, detailStart);
        // Must precede the request, or the oversized route would not wait.
        m_server->hold();
        const AppError error = failureOf(fetchUpdateFeed(m_server->base() + path));
        // Released before the comparisons: a failed QCOMPARE returns at once and would leave the
        // server held for the tests that follow.
        m_server->release();
        QCOMPARE(error.message(), message);
        QVERIFY2(error.detail().value_or(QString()).startsWith(detailStart), qPrintable(error.toString()));
    }

    // The limit is inclusive: 1048576 bytes pass, while the rows above refuse one byte more.
    void exactlyOneMebibyteIsAccepted()
    {
        const UpdateInfo info = awaitTask(fetchUpdateFeed(url("/exact/latest.yml")));
        QCOMPARE(info.version, QStringLiteral("9.9.9"));
    }

    void httpIsRefusedWithoutAConnection()
    {
        const int before = m_hits;
        const QString plain = QStringLiteral("http://127.0.0.1:%1/pc/latest.yml").arg(m_server->port());
        const AppError error = failureOf(fetchUpdateFeed(plain));
        // This message is distinct from the general network failure, which shows that the scheme
        // itself was refused.
        QCOMPARE(error.message(), QStringLiteral("更新源必须使用 HTTPS"));
        QCOMPARE(*error.detail(), plain);
        // No request reached the server's handlers.
        QCOMPARE(int(m_hits), before);
    }

    void slowServerRunsIntoTheLimit()
    {
        m_server->hold();
        FeedLimits limits;
        // Covers the fetch as a whole; the server is held, so no answer can come before it runs
        // out.
        limits.total = 300ms;
        const AppError error = failureOf(fetchUpdateFeed(url("/slow/latest.yml"), limits));
        m_server->release();
        QCOMPARE(error.message(), QStringLiteral("读取更新源超时"));
    }

    void untrustedCertificateFails()
    {
        updateExtraCaCertificates() = QSslCertificate::fromData(m_otherCa->caPem());
        const AppError error = failureOf(fetchUpdateFeed(url("/pc/latest.yml")));
        // Restored before the comparison, because a failure there returns early and later tests
        // would trust the wrong authority.
        updateExtraCaCertificates() = QSslCertificate::fromData(m_ca->caPem());
        QCOMPARE(error.message(), QStringLiteral("网络请求失败"));
    }

    void checkUsesTheServiceReply()
    {
        UpdateCheckSources sources;
        const QString feed = url("/pc/");
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. The
        // closure held by sources must therefore outlive the await, which the local variable
        // ensures.
        sources.fetchUpdateConfig = [feed]() -> QCoro::Task<Json> {
            // The address names only a folder, so the check has to add latest.yml itself. The
            // service's notes are trimmed and replace those in the feed.
            co_return Json{{"code", 0}, {"data", Json{{"update_feed_url", feed.toStdString()}, {"release_notes", " 服务说明 "}}}};
        };
        sources.currentVersion = [] { return QStringLiteral("1.9"); };
        const UpdateInfo info = awaitTask(checkForUpdate(sources));
        QCOMPARE(info.releaseNotes, QStringLiteral("服务说明"));
        QCOMPARE(info.currentVersion, QStringLiteral("1.9"));
        // As text or as decimals, 1.10 would rank below 1.9; hasUpdate has to compare piece by
        // piece.
        QVERIFY(info.hasUpdate()); // 1.10 > 1.9
    }

    void downloadVerifiesAndKeepsTheFile()
    {
        QList<qint64> seen;
        const QString file = awaitTask(downloadUpdate(installer("/dl/Tavik.exe", kInstaller.size(), sha512Of(kInstaller)),
            [&](qint64 received, std::optional<qint64> total) {
                seen << received;
                // A failed QCOMPARE returns only from this callback: the mismatch is recorded and
                // the download continues.
                QCOMPARE(total.value_or(-1), qint64(kInstaller.size()));
            }, options()));
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("Tavik.exe"));
        // Exactly one file may remain, so the partial download is gone once the installer has its
        // final name.
        QCOMPARE(leftInFolder(), QStringList{QStringLiteral("Tavik.exe")});
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), kInstaller);
        // Progress is reported once before any data, then up to the full size.
        QCOMPARE(seen.first(), qint64(0));
        QCOMPARE(seen.last(), qint64(kInstaller.size()));
        const QFile::Permissions mode = QFileInfo(m_folder.filePath(QStringLiteral("updates"))).permissions();
        // Other users must not be able to list, enter or change the folder, since an installer
        // waiting there is about to be run.
        QVERIFY(!(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)));

        // Linux cannot check an Authenticode signature: the launch fails
        // closed and deletes the installer.
        const AppError error = failureOf(launchInstaller(file));
        QCOMPARE(error.message(), QStringLiteral("安装包签名校验失败，已删除"));
        QVERIFY(!QFile::exists(file));
    }

    // Each row breaks one condition and keeps the rest valid, so the message shows which check
    // refused the installer.
    void failedDownloadsLeaveNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size"); // -1: none
        QTest::addColumn<QString>("sha");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detailStart");
        const QString good = sha512Of(kInstaller);
        QTest::newRow("wrong sha512") << "/dl/Tavik.exe" << qint64(kInstaller.size()) << sha512Of("other")
                                      << "更新包 sha512 校验失败" << "";
        // This is the right digest in the wrong encoding: hex is not accepted in place of base64.
        QTest::newRow("hex digest") << "/dl/Tavik.exe" << qint64(-1)
            << QString::fromLatin1(QCryptographicHash::hash(kInstaller, QCryptographicHash::Sha512).toHex())
            << "更新包 sha512 校验失败" << "";
        // The feed promises 200005 bytes and the server declares 200000, so the mismatch shows in
        // the header, despite a correct digest.
        QTest::newRow("length mismatch") << "/dl/Tavik.exe" << qint64(kInstaller.size() + 5) << good
                                         << "更新包大小校验失败" << "expected=200005 content-length=200000";
        // One byte over the ceiling of 536870912, which is 512 MiB. The detail quotes the size
        // from the feed, not the length of the response.
        QTest::newRow("declared over the ceiling") << "/dl/Tavik.exe" << DownloadOptions::kMaxInstallerBytes + 1 << good
                                                   << "更新包声明大小超过安全上限" << "size=536870913 limit=536870912";
        QTest::newRow("no sha512") << "/dl/Tavik.exe" << qint64(-1) << "" << "更新包校验失败" << "更新源未提供 sha512";
        // The detail prints whole seconds: 2000 ms becomes 2s and 300 ms is cut to 0s.
        QTest::newRow("stall") << "/dl/stall.exe" << qint64(-1) << good << "更新包下载超时" << "connect=2s idle=0s error=";
        QTest::newRow("redirect") << "/dl/redirect.exe" << qint64(-1) << good << "更新包下载失败" << "HTTP 302: https://";
    }
    void failedDownloadsLeaveNothing()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        QFETCH(QString, sha);
        QFETCH(QString, message);
        QFETCH(QString, detailStart);
        m_server->hold();
        int launched = 0;
        SignatureCheckOptions signature;
        // Counts signature checks, to show that a failed download never gets as far as one.
        signature.runHelper = [&](const QString &, std::chrono::milliseconds) {
            ++launched;
            return platform::SignatureHelperResult{};
        };
        // Every value is built before its co_await: GCC 12 destroys some
        // temporaries of a co_await expression twice.
        const UpdateInfo info = installer(path.toUtf8().constData(), size < 0 ? std::nullopt : std::optional<qint64>(size), sha);
        const DownloadOptions limits = options();
        // The lambda captures by reference and is itself a coroutine, so it and the locals it uses
        // must live until failureOf returns. Calling it as an unnamed temporary would not
        // guarantee that.
        auto attempt = [&]() -> QCoro::Task<> {
            const DownloadProgress none;
            const QString file = co_await downloadUpdate(info, none, limits);
            // Reached only when the download returns a path; an exception above skips it.
            co_await launchInstaller(file, signature);
        };
        const AppError error = failureOf(attempt());
        // Lets the stalled route finish, and comes before the checks because a failing one returns
        // early.
        m_server->release();
        QCOMPARE(error.message(), message);
        QVERIFY2(detailStart.isEmpty() || error.detail().value_or(QString()).startsWith(detailStart),
                 qPrintable(error.toString()));
        QVERIFY2(leftInFolder().filter(QStringLiteral(".download")).isEmpty(), qPrintable(leftInFolder().join(',')));
        // This relies on test order: downloadVerifiesAndKeepsTheFile also stores Tavik.exe, but
        // launchInstaller has deleted it by the time these rows run.
        QVERIFY(!leftInFolder().contains(QFileInfo(path).fileName()));
        QCOMPARE(launched, 0);
    }

    void plainHttpDownloadIsRefused()
    {
        const int before = m_hits;
        UpdateInfo info = installer("/dl/Tavik.exe", std::nullopt, sha512Of(kInstaller));
        // Only the scheme changes; host, port and path still name a file that exists.
        info.downloadUrl.replace(QStringLiteral("https://"), QStringLiteral("http://"));
        const AppError error = failureOf(downloadUpdate(info, {}, options()));
        QCOMPARE(error.message(), QStringLiteral("更新包必须使用 HTTPS"));
        QCOMPARE(int(m_hits), before);
    }

    void linkedFolderIsRefused()
    {
        QTemporaryDir elsewhere;
        const QString link = m_folder.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(elsewhere.path(), link));
        DownloadOptions o = options();
        o.folder = link;
        const AppError error = failureOf(downloadUpdate(installer("/dl/Tavik.exe", std::nullopt, sha512Of(kInstaller)), {}, o));
        QCOMPARE(error.message(), QStringLiteral("更新目录不安全"));
        // Nothing may be written through the link, so its target has to stay empty.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void signatureChecks_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("detail"); // "" when the check passes
        QTest::newRow("valid") << "Tavik" << 0 << "STATUS=Valid\nSUBJECT=CN=Tavik, O=T" << "" << false << "";
        // Without a configured signer even a valid signature is refused, since there is no name to
        // compare it with.
        QTest::newRow("no signer configured") << "  " << 0 << "STATUS=Valid\nSUBJECT=CN=Tavik" << "" << false << "未配置安装包的签名者，拒绝安装";
        QTest::newRow("not signed") << "Tavik" << 0 << "STATUS=NotSigned" << "" << false << "Authenticode 状态=NotSigned";
        QTest::newRow("no status") << "Tavik" << 0 << "" << "" << false << "Authenticode 状态=未知";
        QTest::newRow("other signer") << "Tavik" << 0 << "STATUS=Valid\nSUBJECT=CN=Evil" << "" << false << "签名者 CN 不匹配：期望 Tavik 实际 Evil";
        // A valid signature whose subject has no CN fails as well, with 未知 in place of the name.
        QTest::newRow("no CN") << "Tavik" << 0 << "STATUS=Valid\nSUBJECT=O=T" << "" << false << "签名者 CN 不匹配：期望 Tavik 实际 未知";
        // The helper's error text is trimmed and preferred to the exit code, which is reported
        // only when there is no such text, as in the next row.
        QTest::newRow("exit code with stderr") << "Tavik" << 1 << "" << " boom " << false << "boom";
        QTest::newRow("exit code alone") << "Tavik" << 3 << "" << "" << false << "签名校验进程退出码 3";
        // The timeout decides the result even though the exit code is 0.
        QTest::newRow("timeout") << "Tavik" << 0 << "" << "" << true << "签名校验超时";
    }
    void signatureChecks()
    {
        QFETCH(QString, expected);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, timedOut);
        QFETCH(QString, detail);
        const QString file = m_folder.filePath(QStringLiteral("signed.exe"));
        QFile f(file);
        // Written anew for each row, because a failing check deletes the file.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("MZ");
        f.close();
        SignatureCheckOptions options;
        options.expectedSigner = expected;
        options.runHelper = [=](const QString &path, std::chrono::milliseconds) {
            platform::SignatureHelperResult r;
            r.exitCode = exitCode;
            r.standardOutput = out;
            r.standardError = err;
            r.timedOut = timedOut;
            // Ties the check to the file it was given: a different path reports a failure and
            // breaks the passing row.
            if (path != file)
                r.failure = QStringLiteral("wrong path");
            return r;
        };
        const AppError error = failureOf(verifyInstallerSignature(file, options));
        if (detail.isEmpty()) {
            QCOMPARE(error.message(), QStringLiteral("<no failure>"));
            // A passing check has to leave the installer in place, since it is launched next.
            QVERIFY(QFile::exists(file));
        } else {
            QCOMPARE(error.message(), QStringLiteral("安装包签名校验失败，已删除"));
            QCOMPARE(error.detail().value_or(QString()), detail);
            QVERIFY(!QFile::exists(file));
        }
        // Clears what a passing row leaves behind; when the file is already gone, the result is
        // ignored.
        QFile::remove(file);
    }
};

// Creates a QCoreApplication, so no display is needed. Qt Test runs the slots in the order they
// are declared.
QTEST_GUILESS_MAIN(TestUpdateNetwork)
#include "tst_update_network.moc"
