/*
 * Decides whether a downloaded installer may run, and starts it only after that. launchInstaller
 * awaits verifyInstallerSignature, which runs the helper on a pool thread and passes its answer to
 * signatureRefusal. That function reduces the helper's output to a status and a common name and
 * returns a reason, or an empty text for acceptance. A reason leads to the file being deleted and
 * to an AppError that carries it as detail.
 */
#include "InstallerSignature.h"

#include "error/AppError.h"

#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

namespace tavik {

namespace {
const QString kSignatureFailed = QStringLiteral("安装包签名校验失败，已删除");

// Deletes before throwing, so the file has already been dealt with when a caller sees the error.
[[noreturn]] void refuse(const QString &file, const QString &detail)
{
    deleteInstallerQuietly(file);
    throw AppError(kSignatureFailed, detail);
}
} // namespace

// The macro must be a string literal, as QStringLiteral needs one at compile time. A blank one
// makes signatureRefusal refuse every installer.
QString expectedInstallerSigner() { return QStringLiteral(TAVIK_UPDATE_EXPECTED_SIGNER); }

SignatureCheckResult parseSignatureOutput(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    SignatureCheckResult result;
    // Lines with neither prefix are skipped, and a prefix that never appears leaves its field
    // empty, which signatureRefusal then reports as unknown.
    for (const QString &raw : text.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("STATUS=")))
            result.status = line.mid(7).trimmed();
        else if (line.startsWith(QLatin1String("SUBJECT=")))
            result.subject = line.mid(8).trimmed();
    }
    return result;
}

// Reads the key up to "=", then the value up to a separator outside quotes. For O="A, Inc.",
// CN=Tavik the quoted comma stays in the first value, the key " CN" is trimmed, and the result is
// "Tavik".
QString signerCommonName(const QString &subject)
{
    const QString text = subject.trimmed();
    if (text.isEmpty())
        return {};
    QString key;
    QString value;
    bool inValue = false;
    bool inQuotes = false;
    const auto isCn = [&key] { return key.trimmed().toUpper() == QLatin1String("CN"); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The escaped character is taken literally, so "CN=A\, B" gives "A, B". Within a key both
        // characters are dropped, and a lone backslash at the very end is ordinary text.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            if (inValue)
                value += text.at(i + 1);
            ++i;
            continue;
        }
        // Only the first "=" ends the key; later ones belong to the value, so "CN=a=b" gives
        // "a=b".
        if (!inValue) {
            if (c == QLatin1Char('='))
                inValue = true;
            else
                key += c;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            if (isCn())
                return value.trimmed();
            key.clear();
            value.clear();
            inValue = false;
            continue;
        }
        value += c;
    }
    // The last attribute has no separator after it, so it is judged here; text without "=" gives
    // an empty name.
    return inValue && isCn() ? value.trimmed() : QString();
}

void deleteInstallerQuietly(const QString &file)
{
    try {
        if (QFile::exists(file))
            QFile::remove(file);
    } catch (...) {
    }
}

// The order matters. A blank expected name is refused first, since it would equal the empty name
// of a subject without a CN, and the output is read only once the helper has ended with exit code
// 0.
QString signatureRefusal(const platform::SignatureHelperResult &run, const QString &expectedSigner)
{
    const QString expected = expectedSigner.trimmed();
    if (expected.isEmpty())
        return QStringLiteral("未配置安装包的签名者，拒绝安装");
    if (run.timedOut)
        return QStringLiteral("签名校验超时");
    if (!run.failure.isEmpty())
        return QStringLiteral("无法运行签名校验：") + run.failure;
    if (run.exitCode != 0) {
        const QString err = run.standardError.trimmed();
        return err.isEmpty() ? QStringLiteral("签名校验进程退出码 %1").arg(run.exitCode) : err;
    }
    const SignatureCheckResult result = parseSignatureOutput(run.standardOutput);
    if (result.status != QLatin1String("Valid"))
        return QStringLiteral("Authenticode 状态=") + (result.status.isEmpty() ? QStringLiteral("未知") : result.status);
    const QString cn = signerCommonName(result.subject);
    // The match is exact and case-sensitive: "Tavik Ltd" does not pass for "Tavik".
    if (cn != expected)
        return QStringLiteral("签名者 CN 不匹配：期望 ") + expected + QStringLiteral(" 实际 ")
            + (cn.isEmpty() ? QStringLiteral("未知") : cn);
    return {};
}

QCoro::Task<> verifyInstallerSignature(QString file, SignatureCheckOptions options)
{
    // Without a configured signer the helper is not even asked.
    if (options.expectedSigner.trimmed().isEmpty())
        refuse(file, signatureRefusal({}, options.expectedSigner));
    // The helper blocks, so it runs on a pool thread; whatever it throws
    // there comes back as its failure text. The future is named before the
    // wait: GCC 12 destroys some temporaries of a co_await expression twice.
    const auto helper = options.runHelper;
    const auto limit = options.limit;
    // The lambda holds its own copies, so the pool thread never reads the coroutine's variables.
    QFuture<platform::SignatureHelperResult> running = QtConcurrent::run([helper, file, limit] {
        try {
            return helper(file, limit);
        } catch (const std::exception &error) {
            platform::SignatureHelperResult failed;
            failed.failure = QString::fromUtf8(error.what());
            return failed;
        } catch (...) {
            platform::SignatureHelperResult failed;
            failed.failure = QStringLiteral("未知错误");
            return failed;
        }
    });
    const platform::SignatureHelperResult run = co_await running;
    const QString refusal = signatureRefusal(run, options.expectedSigner);
    if (!refusal.isEmpty())
        refuse(file, refusal);
}

// A refusal leaves by exception at the wait, so the start is never reached. When the start itself
// fails, the verified file is kept.
QCoro::Task<> launchInstaller(QString file, SignatureCheckOptions options)
{
    auto verifyInstallerSignatureTask = verifyInstallerSignature(file, options);
    co_await verifyInstallerSignatureTask;
    if (!platform::startDetachedProgram(file))
        throw AppError(QStringLiteral("无法启动安装程序"), file);
}

} // namespace tavik
