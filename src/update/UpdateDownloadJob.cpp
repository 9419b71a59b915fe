/*
 * Runs one download and launch at a time for the whole program and publishes its state through
 * changed. start() resets the numbers and detaches run(), which downloads, launches the returned
 * file and then reports either an error or launched. The object is created on first use and never
 * deleted.
 */
#include "UpdateDownloadJob.h"

#include "shell/ShellServices.h"
#include "models/ErrorText.h"

namespace tavik {

namespace {
UpdateDownloadJob::Steps defaultSteps()
{
    UpdateDownloadJob::Steps steps;
    steps.download = [](UpdateInfo info, DownloadProgress progress) {
        return downloadUpdate(std::move(info), std::move(progress));
    };
    steps.launch = [](QString file) { return launchInstaller(std::move(file)); };
    return steps;
}
} // namespace

UpdateDownloadJob::UpdateDownloadJob() : m_steps(defaultSteps()) {}

UpdateDownloadJob &UpdateDownloadJob::instance()
{
    static auto *job = new UpdateDownloadJob;
    return *job;
}

void UpdateDownloadJob::resetForTest()
{
    m_steps = defaultSteps();
    m_downloading = false;
    m_received = 0;
    m_total.reset();
    m_error.clear();
}

bool UpdateDownloadJob::start(UpdateInfo info)
{
    if (m_downloading)
        return false;
    // Set before the first signal, so a slot that calls start() again gets false instead of a
    // second run.
    m_downloading = true;
    m_error.clear();
    m_received = 0;
    m_total = info.size;
    emit changed();
    startDetached(run(std::move(info)));
    return true;
}

QCoro::Task<> UpdateDownloadJob::run(UpdateInfo info)
{
    // The job lives as long as the program, so `this` stays valid. Values
    // are built before each co_await: GCC 12 destroys some temporaries of a
    // co_await expression twice.
    const DownloadProgress progress = [this](qint64 received, std::optional<qint64> total) {
        m_received = received;
        m_total = total;
        emit changed();
    };
    // Copied so that the functions in use outlive the waits even if setSteps replaces m_steps
    // meanwhile.
    const Steps steps = m_steps;
    std::exception_ptr failure;
    try {
        auto downloadTask = steps.download(std::move(info), progress);
        const QString file = co_await downloadTask;
        auto launchTask = steps.launch(file);
        co_await launchTask;
    } catch (...) {
        failure = std::current_exception();
    }
    // Flag and error are both settled before changed goes out, so listeners see the final state;
    // launched follows only on success.
    m_downloading = false;
    if (failure)
        m_error = describeError(failure);
    emit changed();
    if (!failure)
        emit launched();
}

} // namespace tavik
