/*
 * Loads chains of shader files with matching scalers into libmpv to enhance the picture, and takes
 * them out again for mode Off, 4K or compatibility rendering. A viewer's choice enters at
 * applyEnhanceMode, which waits for its turn among the pipeline changes, rebuilds a pipeline
 * without hardware, has applyEnhancement do the work and then publishes and saves the mode.
 * applyEnhancement clears what an earlier mode left before it loads a chain, and reads the list
 * back to see that it took. The session can end at any wait, so it is checked again before the
 * next step relies on it. Failures travel as exceptions up to applyEnhanceMode, which logs them
 * and tells the viewer.
 */
#include "playback/session/PictureEnhancement.h"

#include "error/AppError.h"
#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/session/EnhanceChains.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/VideoFallback.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "platform/Paths.h"
#include "settings/SettingsStore.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace tavik {

namespace mpv = media::mpv;

namespace {

// Where the program's bundle keeps the shaders.
const QString kShaderAssets = QStringLiteral(":/tavik/assets/shaders/");

// A hardware pipeline alone is not enough: with compatibility rendering on, the answer is still
// no.
bool usesHardwarePipeline(const SessionContext &context) { return context.pipeline.hardware && !context.compatibility; }

QString videoText(const SessionContext &context)
{
    return QStringLiteral("%1x%2").arg(context.probe->videoWidth).arg(context.probe->videoHeight);
}

QString uhdSkipLine(const SessionContext &context, EnhanceMode mode)
{
    return QStringLiteral("ENHANCE_SKIP 4k=true video=%1 quality=%2 requested=%3")
        .arg(videoText(context), context.qualityLabel, enhanceModeName(mode));
}

QString compatibilitySkipLine(const SessionContext &context, EnhanceMode mode)
{
    return QStringLiteral("ENHANCE_SKIP compatibility=%1 hardware=%2 requested=%3")
        .arg(logFlag(context.compatibility), logFlag(context.pipeline.hardware), enhanceModeName(mode));
}

void copyMissingShaderFiles(const QString &folder, QStringList &copied);

// Holds both results at once, since a run can fail after some files have been written; those are
// still reported.
struct ShaderCopy {
    QStringList copied;
    std::optional<AppError> error;
};

// Prepares `folder` with every shader file: the paths of the files copied.
// Runs on a worker thread, so a failure comes back as a value.
ShaderCopy copyMissingShaders(const QString &folder)
{
    ShaderCopy result;
    try {
        // The list is filled by reference, so the names copied before a throw survive it.
        copyMissingShaderFiles(folder, result.copied);
    } catch (const AppError &e) {
        result.error = e;
    }
    return result;
}

void copyMissingShaderFiles(const QString &folder, QStringList &copied)
{
    if (!platform::makePrivateDirs(folder))
        throw AppError(QStringLiteral("无法创建 shader 目录"), folder);
    for (const QString &name : allShaderFiles()) {
        // A file is judged by its presence alone; its bytes are not compared with the bundle's.
        const QString target = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(target))
            continue;
        QFile asset(kShaderAssets + name);
        if (!asset.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("缺少 shader 资源"), name);
        const QByteArray bytes = asset.readAll();
        QFile out(target);
        // A short write counts as a failure, and the flush brings out errors that buffering would
        // hide until after the file had been listed as copied.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
            // A half-written file would count as present next time.
            out.remove();
            throw AppError(QStringLiteral("写入 shader 失败"), target);
        }
        out.close();
        copied << target;
    }
}

} // namespace

PictureEnhancement::PictureEnhancement(std::shared_ptr<SessionContext> context) : m_context(std::move(context)) {}

std::shared_ptr<SessionContext> PictureEnhancement::live() const { return liveSession(m_context); }

// Changes libmpv but neither publishes nor saves the mode; that is left to the callers. A refusal
// for 4K or compatibility returns normally after clearing, while a chain that did not load throws,
// so callers need a handler for the latter.
QCoro::Task<void> PictureEnhancement::applyEnhancement(EnhanceMode mode, bool notify)
{
    const SessionHold keep(m_context);
    const std::weak_ptr<SessionContext> weak = m_context;
    auto waiting = waitForNativePlayer(weak.lock(), QStringLiteral("当前播放器不支持 Anime4K"));
    co_await waiting;
    // Taken after the wait for the player, so the checks below judge the session as it is now.
    const SessionGuard guard = SessionGuard::active(weak.lock());
    if (!guard.holds())
        co_return;
    SessionContext &context = guard.context();
    const QString name = enhanceModeName(mode);
    if (mode != EnhanceMode::Off && isCurrentUhd(context)) {
        // Built before the wait, so it records the size and label on which the decision was made,
        // even if they change during the clearing.
        const QString line = uhdSkipLine(context, mode);
        auto clearing = clearVideoFilters(weak);
        co_await clearing;
        guard.appendPlayerLog(line);
        co_return;
    }
    // Shaders of an earlier mode are cleared here as well, otherwise a refused request would leave
    // the old chain running.
    if (mode != EnhanceMode::Off && !usesHardwarePipeline(context)) {
        const QString line = compatibilitySkipLine(context, mode);
        auto clearing = clearVideoFilters(weak);
        co_await clearing;
        guard.appendPlayerLog(line);
        co_return;
    }
    if (mode == EnhanceMode::Off) {
        auto clearing = clearVideoFilters(weak);
        co_await clearing;
        guard.appendPlayerLog(QStringLiteral("ENHANCE off"));
        auto state = logEnhanceState(weak, mode);
        co_await state;
        // refuse and autoDisableEnhanceFor4k pass false because they show a message of their own.
        if (notify && guard.holds())
            guard.context().ui->showToastAndLog(QStringLiteral("已关闭画质增强"));
        co_return;
    }
    // Clearing also resets the scalers to those of mode Off, so it has to come before the new
    // mode's scalers are set.
    auto clearing = clearVideoFilters(weak);
    co_await clearing;
    if (!guard.holds())
        co_return;
    auto preparing = ensureShaderDirectory();
    const QString folder = co_await preparing;
    if (!guard.holds())
        co_return;
    const QStringList &chain = shaderChainFor(mode);
    const QString value = buildShaderListValue(folder, chain);
    // A node list: libmpv's own separator differs by system (";" is a path
    // character on Linux), so the text form would be one path there.
    const std::shared_ptr<media::MediaPlayer> player = guard.context().pipeline.player;
    auto setting = player->setPropertyList(mpv::glslShaders, shaderPaths(folder, chain));
    co_await setting;
    // Must follow clearVideoFilters, which would otherwise overwrite this profile with the one for
    // Off.
    auto scalers = applyScalerProfile(weak, mode);
    co_await scalers;
    // Reading the list back is the proof that the chain took. With no entries the exception skips
    // the probe and the success message, and applyEnhanceMode neither publishes nor saves the
    // mode.
    auto reading = getPropertyLogged(guard.contextPtr(), mpv::glslShaders);
    const int count = countShaderEntries(co_await reading);
    if (count == 0)
        throw AppError(QStringLiteral("mpv 未加载 Anime4K shader"));
    guard.appendPlayerLog(QStringLiteral("ENHANCE %1 shaders=%2 activeShaders=%3").arg(name, value).arg(count));
    auto state = logEnhanceState(weak, mode);
    co_await state;
    if (!guard.holds())
        co_return;
    // Measures playback under the new load; the mode's name in the reason tells its snapshot from
    // others in the log.
    guard.context().perfGuard->startPerfProbe(QStringLiteral("enhance-") + name);
    if (notify)
        guard.context().ui->showToastAndLog(QStringLiteral("已开启") + enhanceModeLabel(mode));
}

// Empties the shader list and the filter list, each by command and then by property, and ends with
// the scalers for Off. The session is looked up anew for each step, because it may go away during
// the one before.
QCoro::Task<void> PictureEnhancement::clearVideoFilters(std::weak_ptr<SessionContext> weak)
{
    const SessionHold keep(weak);
    auto clearList = runCommandLogged(liveSession(weak), {mpv::changeList, mpv::glslShaders, QStringLiteral("clr"), QString()});
    co_await clearList;
    // As an empty list: libmpv 0.35 takes the empty text for a list of one
    // empty entry, and any entry keeps its renderer off its single-pass path
    // (a second pass over every frame, with no shader to show for it).
    auto clearShaders = setPropertyListLogged(liveSession(weak), mpv::glslShaders, {});
    co_await clearShaders;
    auto clearFilterList = runCommandLogged(liveSession(weak), {mpv::vf, QStringLiteral("clr"), QString()});
    co_await clearFilterList;
    auto clearFilters = setPropertyLogged(liveSession(weak), mpv::vf, QString());
    co_await clearFilters;
    auto scalers = applyScalerProfile(weak, EnhanceMode::Off);
    co_await scalers;
}

QCoro::Task<void> PictureEnhancement::applyScalerProfile(std::weak_ptr<SessionContext> weak, EnhanceMode mode)
{
    const SessionHold keep(weak);
    // Used again after each wait, so scalerProfileFor must return a reference that outlives this
    // coroutine.
    const ScalerProfile &profile = scalerProfileFor(mode);
    auto scale = setPropertyLogged(liveSession(weak), mpv::scale, profile.scale);
    co_await scale;
    // An empty chroma scaler follows the main one; libmpv 0.35 refuses the
    // empty text itself.
    auto cscale = setPropertyLogged(liveSession(weak), mpv::cscale, profile.cscale.isEmpty() ? profile.scale : profile.cscale);
    co_await cscale;
    auto dscale = setPropertyLogged(liveSession(weak), mpv::dscale, profile.dscale);
    co_await dscale;
}

QCoro::Task<void> PictureEnhancement::logEnhanceState(std::weak_ptr<SessionContext> weak, EnhanceMode mode)
{
    const SessionHold keep(weak);
    // The order is tied to the log line below, which picks values by index: entry 0 is turned into
    // a count and 1 to 6 are printed as they are. A new name in the middle would shift the rest.
    const QStringList names = {mpv::glslShaders, mpv::vf,    mpv::hwdecCurrent, mpv::videoOutParams,
                               mpv::scale,       mpv::cscale, mpv::dscale};
    QStringList values;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto reading = getPropertyLogged(liveSession(weak), names[i]);
        values << co_await reading;
    }
    // Nothing is logged for a session that closed during the reads.
    const auto context = weak.lock();
    if (!context || !context->isPlayerActive())
        co_return;
    context->appendPlayerLog(
        QStringLiteral("ENHANCE_STATE mode=%1 shaderCount=%2 vf=%3 hwdec-current=%4 video-out-params=%5 scale=%6 "
                       "cscale=%7 dscale=%8")
            .arg(enhanceModeName(mode))
            .arg(countShaderEntries(values[0]))
            .arg(values[1], values[2], values[3], values[4], values[5], values[6]));
}

QCoro::Task<QString> PictureEnhancement::ensureShaderDirectory()
{
    const SessionHold keep(m_context);
    // The remembered folder is tested again, since it can be deleted while the program runs; then
    // the files are prepared anew.
    if (m_shaderDir && QFileInfo(*m_shaderDir).isDir())
        co_return *m_shaderDir;
    const std::weak_ptr<SessionContext> weak = m_context;
    const QString folder = shaderFolderPath();
    // File work stays off the main thread.
    auto copying = QtConcurrent::run(copyMissingShaders, folder);
    const ShaderCopy result = co_await copying;
    // After the worker finishes, the session is looked up through the local weak pointer, and
    // m_shaderDir is touched just when that succeeds.
    const auto context = liveSession(weak);
    if (context) {
        for (const QString &path : result.copied)
            context->appendPlayerLog(QStringLiteral("ENHANCE_SHADER_COPY ") + path);
        // Remembered after a full success alone. After a failure the next call tries again and
        // passes over the files that are already there.
        if (!result.error)
            m_shaderDir = folder;
    }
    // Back in the coroutine, the worker's failure becomes an exception again, so callers meet it
    // like any other enhancement error.
    if (result.error)
        throw *result.error;
    co_return folder;
}

// Turns the enhancement off, then tells the viewer why. The saved mode is not changed here, so the
// refusal concerns the current picture and not the stored choice.
QCoro::Task<void> PictureEnhancement::refuse(QString toast, QString logLine)
{
    const SessionHold keep(m_context);
    // Taken before the clearing, so that a session which ends during it is noticed and gets no
    // message.
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    auto off = applyEnhancement(EnhanceMode::Off, false);
    co_await off;
    if (!guard.holds())
        co_return;
    guard.context().ui->updatePlayerUiState({.enhanceMode = EnhanceMode::Off});
    guard.context().ui->showToastAndLog(toast);
    guard.appendPlayerLog(logLine);
}

QCoro::Task<void> PictureEnhancement::applyEnhanceMode(EnhanceMode mode)
{
    const SessionHold keep(m_context);
    if (!live() || !live()->isPlayerActive())
        co_return;
    // A change of the pipeline like any other: it runs once the open (with
    // its own enhancement step) or the switch before it has finished, and
    // sees the pipeline that change left. Of choices made meanwhile only the
    // newest runs.
    const int number = ++m_choiceNumber;
    auto waiting = takePipelineTurn(m_context);
    // The turn stays in scope until the method returns, through the rebuild, the enhancement and
    // the publishing. An empty one means there is nothing to do.
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    auto context = live();
    if (!turn || !context || number != m_choiceNumber)
        co_return;
    const SessionGuard guard = SessionGuard::active(context);
    try {
        if (mode != EnhanceMode::Off && isCurrentUhd(*context)) {
            auto refusing = refuse(QStringLiteral("4K 分辨率下已禁用画质增强"), uhdSkipLine(*context, mode));
            // The log line has been built from the context by now, so the strong pointer can be
            // dropped before the wait instead of being held through it.
            context.reset();
            co_await refusing;
            co_return;
        }
        if (mode != EnhanceMode::Off && context->compatibility) {
            auto refusing = refuse(QStringLiteral("兼容渲染模式下已禁用画质增强"), compatibilitySkipLine(*context, mode));
            context.reset();
            co_await refusing;
            co_return;
        }
        // Compatibility rendering was refused above, so a missing hardware pipeline is the one
        // obstacle left, and a rebuild can remove it. Worked out before the reset because it reads
        // the context.
        const bool rebuild = mode != EnhanceMode::Off && !context->pipeline.hardware;
        context.reset();
        if (rebuild) {
            auto recreating = recreatePipelineForEnhancement(mode);
            // False means that the session ended, that the pipeline does not suit, or that no
            // source was ready to reopen; the shaders are not tried then.
            if (!co_await recreating || !guard.holds())
                co_return;
        }
        auto applying = applyEnhancement(mode, true);
        co_await applying;
        if (!guard.holds())
            co_return;
        // Published and saved after the work is done: if applyEnhancement throws, the interface
        // and the settings keep the earlier mode.
        guard.context().ui->updatePlayerUiState({.enhanceMode = mode});
        // Not awaited, so a slow or failed save neither delays the picture nor undoes the mode.
        saveInBackgroundLogged(SettingsStore::instance().saveEnhanceMode(mode), guard.contextPtr(),
                               QStringLiteral("ENHANCE_SAVE"));
    } catch (const std::exception &e) {
        const QString stack = logStack();
        // With the session gone there is no log or player left to report to, so the error ends
        // here.
        if (!guard.holds())
            co_return;
        const QString error = redactedErrorText(e);
        guard.appendPlayerLog(QStringLiteral("ENHANCE_ERROR ") + error);
        guard.appendPlayerLog(QStringLiteral("ENHANCE_STACK ") + stack);
        guard.context().ui->showToastAndLog(QStringLiteral("画质增强失败：") + error, false);
    }
}

// Moves the current video to a hardware pipeline and reopens it where it was. True tells
// applyEnhanceMode that it may load the shaders; nothing is enhanced here.
QCoro::Task<bool> PictureEnhancement::recreatePipelineForEnhancement(EnhanceMode mode)
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive())
        co_return false;
    const QString name = enhanceModeName(mode);
    if (!needsGpuPipelineForEnhancement(context->compatibility, context->pipeline.hardware, mode != EnhanceMode::Off,
                                        context->qualityLabel)) {
        context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_ENHANCE_SKIP quality=%1 compatibility=%2 hardware=%3 "
                                                "requested=%4")
                                     .arg(context->qualityLabel, logFlag(context->compatibility),
                                          logFlag(context->pipeline.hardware), name));
        // No rebuild is called for, which is a success if the pipeline already suits and a refusal
        // if it does not.
        co_return usesHardwarePipeline(*context);
    }
    const ActiveSource active = context->probe->activeSource();
    const std::optional<QString> openKey = context->openKey;
    const QString label = active.label().value_or(context->qualityLabel);
    // Without an open key and an address the video could not be reopened after the switch, so the
    // method stops while the old pipeline is still untouched.
    if (!openKey || !active.url()) {
        context->ui->showToastAndLog(QStringLiteral("当前视频还未准备好，请稍后再开启画质增强"));
        context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_ENHANCE_SKIP active-source=false requested=") + name);
        co_return false;
    }
    const QString url = *active.url();
    const media::HttpHeaders headers = active.headers();
    // Position, volume and speed are read before the pipeline is replaced, so that the reopened
    // video carries on from the same place with the same settings.
    const std::chrono::microseconds position = context->ui->playbackTimes().position;
    const double volume = context->ui->copies().ui.volume;
    const double speed = context->ui->copies().ui.playbackSpeed;
    context->ui->showPlayerToast(QStringLiteral("正在切换 GPU 渲染以启用画质增强..."), false);
    context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_ENHANCE_RECREATE quality=%1 requested=%2 position=%3ms")
                                 .arg(label, name)
                                 .arg(wholeMs(position)));
    const SessionGuard guard = SessionGuard::forOpen(context);
    // Fetched while the context is in hand, because the strong pointer is dropped before the long
    // switch begins.
    VideoFallback *fallback = context->fallback;
    context.reset();
    auto switching = fallback->switchVideoPipeline(true, QStringLiteral("d3d11va-copy"),
                                                   QStringLiteral("enhancement-") + name);
    co_await switching;
    if (!guard.holds())
        co_return false;
    // The source options go in after the switch and before the reopening, so they are in place
    // when the video loads.
    auto options = applySessionSourceOptions(guard.contextPtr());
    co_await options;
    if (!guard.holds())
        co_return false;
    auto reopening = reopenAtPosition(guard, {url, headers, volume, speed, *openKey, position,
                                              QStringLiteral("enhancement-pipeline"),
                                              QStringLiteral("enhancement-pipeline")});
    co_await reopening;
    if (!guard.holds())
        co_return false;
    // The interface takes the label of the source that was reopened, and frame interpolation is
    // shown as off after the rebuild.
    guard.context().ui->updatePlayerUiState(
        {.qualityLabel = label, .frameInterpolationMode = FrameInterpolationMode::Off});
    // This probe covers the bare new pipeline; applyEnhancement starts another under its own
    // reason once the shaders are in.
    guard.context().perfGuard->startPerfProbe(QStringLiteral("enhancement-pipeline"));
    co_return true;
}

QCoro::Task<void> PictureEnhancement::autoDisableEnhanceFor4k()
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive() || !isCurrentUhd(*context))
        co_return;
    const EnhanceMode previous = context->ui->copies().ui.enhanceMode;
    // With nothing to turn off it leaves quietly, so repeated calls for the same 4K video show the
    // message once.
    if (previous == EnhanceMode::Off)
        co_return;
    const SessionGuard guard = SessionGuard::active(context);
    context.reset();
    // Passes false to keep the general "off" message away; the one below names 4K as the reason.
    // As in refuse, the saved mode is left alone.
    auto off = applyEnhancement(EnhanceMode::Off, false);
    co_await off;
    if (!guard.holds())
        co_return;
    // Size and label are read again after the wait, so the log line gives the current ones, while
    // the previous mode was noted before it was switched off.
    SessionContext &current = guard.context();
    current.ui->updatePlayerUiState({.enhanceMode = EnhanceMode::Off});
    current.ui->showToastAndLog(QStringLiteral("4K 分辨率下已禁用画质增强"));
    current.appendPlayerLog(QStringLiteral("ENHANCE_AUTO_OFF 4k=true video=%1 quality=%2 previous=%3")
                                .arg(videoText(current), current.qualityLabel, enhanceModeName(previous)));
}

} // namespace tavik
