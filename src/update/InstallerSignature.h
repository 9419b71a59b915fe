#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

#include "platform/InstallerSignature.h"

namespace tavik {

struct SignatureCheckResult {
    QString status;
    QString subject;

    bool operator==(const SignatureCheckResult &) const = default;
};

// "STATUS=" and "SUBJECT=" lines of the helper's output; a later line wins.
SignatureCheckResult parseSignatureOutput(const QString &text);
// The first CN of an X.500 subject ("CN=Tavik, O=..."), "" when none.
QString signerCommonName(const QString &subject);

// The common name the installer's signer must carry; set by the build.
QString expectedInstallerSigner();

struct SignatureCheckOptions {
    QString expectedSigner = expectedInstallerSigner();
    std::chrono::milliseconds limit{20000};
    // The helper (the platform's by default); tests hand in their own.
    std::function<platform::SignatureHelperResult(const QString &, std::chrono::milliseconds)> runHelper =
        platform::runSignatureHelper;
};

// Why the helper's answer refuses the installer, "" when it is validly
// signed by `expectedSigner` (trimmed).
QString signatureRefusal(const platform::SignatureHelperResult &run, const QString &expectedSigner);

// Completes only when the installer is validly signed by the expected
// signer; otherwise deletes it and throws "安装包签名校验失败，已删除".
QCoro::Task<> verifyInstallerSignature(QString file, SignatureCheckOptions options = {});

// Verifies, then starts the installer detached without arguments.
QCoro::Task<> launchInstaller(QString file, SignatureCheckOptions options = {});

// Deletes the file when it exists; every error is ignored.
void deleteInstallerQuietly(const QString &file);

} // namespace tavik
