#pragma once

#include <QString>
#include <chrono>

namespace tavik::platform {

// What the signature helper printed, and how it ended.
struct SignatureHelperResult {
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    bool timedOut = false;
    // Non-empty when the helper could not be started or run.
    QString failure;
};

// Asks the system for the installer's Authenticode status and signer subject
// ("STATUS=..." and "SUBJECT=..." lines). On Windows that is PowerShell, run
// by its absolute path under the system folder with UTF-8 output, and the
// path reaches its script only through TAVIK_UPDATE_INSTALLER_PATH in its
// environment, never inside the script text. Blocks for at most `limit`:
// call it off the main thread. Where the system cannot check Authenticode
// signatures (Linux) the answer is a status other than Valid, so nothing
// unverified is ever started.
SignatureHelperResult runSignatureHelper(const QString &installerPath, std::chrono::milliseconds limit);

// Starts the program detached, without arguments; false when it could not
// be started.
bool startDetachedProgram(const QString &path);

} // namespace tavik::platform
