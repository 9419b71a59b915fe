#include "platform/InstallerSignature.h"

#include <QProcess>

namespace tavik::platform {

SignatureHelperResult runSignatureHelper(const QString &, std::chrono::milliseconds)
{
    // Linux has no Authenticode verifier: the installer is reported as
    // unverifiable and is never started.
    SignatureHelperResult result;
    result.exitCode = 0;
    result.standardOutput = QStringLiteral("STATUS=UnknownError\n");
    return result;
}

bool startDetachedProgram(const QString &path)
{
    return QProcess::startDetached(path, {});
}

} // namespace tavik::platform
