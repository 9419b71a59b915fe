/*
 * Gives each libmpv name one constant, so a mistyped name fails to compile instead of being
 * rejected by libmpv at run time. The constants are inline, so all the code that includes them
 * shares one object per name. A player probes the candidates of versionedNames() once, right after
 * initialisation, and its property calls then swap the current spelling for the one its own libmpv
 * knows. A name without an entry there goes to libmpv unchanged.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every libmpv property, option, command and hook the program uses, named
// once. Where libmpv releases spell a name differently, the current spelling
// is the one used in the code, and versionedNames() lists the spellings the
// player tries in turn on its own libmpv (0.35 knows some only by older names).
namespace tavik::media::mpv {

// --- set on the handle before it is initialised ---
inline const QString vid = QStringLiteral("vid");
// This and the next two switch scripts built into libmpv, which mpv_initialize starts; a value set
// before it keeps an unwanted script from running at all.
inline const QString ytdl = QStringLiteral("ytdl");
inline const QString loadStatsOverlay = QStringLiteral("load-stats-overlay");
inline const QString loadOsdConsole = QStringLiteral("load-osd-console");

// --- creation values ---
inline const QString idle = QStringLiteral("idle");
inline const QString pause = QStringLiteral("pause");
// When on, libmpv holds the last frame at the end of the playlist instead of unloading the file,
// so the end shows in eofReached and not as an end-file event.
inline const QString keepOpen = QStringLiteral("keep-open");
inline const QString audioDisplay = QStringLiteral("audio-display");
inline const QString networkTimeout = QStringLiteral("network-timeout");
inline const QString scale = QStringLiteral("scale");
inline const QString cscale = QStringLiteral("cscale");
inline const QString dscale = QStringLiteral("dscale");
inline const QString dither = QStringLiteral("dither");
inline const QString cache = QStringLiteral("cache");
inline const QString cacheOnDisk = QStringLiteral("cache-on-disk");
inline const QString hrSeek = QStringLiteral("hr-seek");
inline const QString hrSeekFramedrop = QStringLiteral("hr-seek-framedrop");
inline const QString correctDownscaling = QStringLiteral("correct-downscaling");
inline const QString linearDownscaling = QStringLiteral("linear-downscaling");
inline const QString sigmoidUpscaling = QStringLiteral("sigmoid-upscaling");
inline const QString hdrComputePeak = QStringLiteral("hdr-compute-peak");
inline const QString subsFallback = QStringLiteral("subs-fallback");
inline const QString subsWithMatchingAudio = QStringLiteral("subs-with-matching-audio");
inline const QString osc = QStringLiteral("osc");
inline const QString osdLevel = QStringLiteral("osd-level");
inline const QString title = QStringLiteral("title");
// Limits what is read ahead of the play position; demuxerMaxBackBytes limits what is kept behind
// it, and the memory of the two adds up.
inline const QString demuxerMaxBytes = QStringLiteral("demuxer-max-bytes");
inline const QString demuxerMaxBackBytes = QStringLiteral("demuxer-max-back-bytes");
// A render context made through libmpv's render API gets pictures when this is "libmpv".
inline const QString vo = QStringLiteral("vo");
inline const QString demuxerLavfO = QStringLiteral("demuxer-lavf-o");
inline const QString subAss = QStringLiteral("sub-ass");
// Hides the drawn text and nothing more: subText still follows the selected track.
inline const QString subVisibility = QStringLiteral("sub-visibility");
inline const QString secondarySubVisibility = QStringLiteral("secondary-sub-visibility");
inline const QString loopFile = QStringLiteral("loop-file");
inline const QString loopPlaylist = QStringLiteral("loop-playlist");
inline const QString hwdec = QStringLiteral("hwdec");

// --- set before every open ---
inline const QString demuxerCacheDir = QStringLiteral("demuxer-cache-dir");
inline const QString af = QStringLiteral("af");
inline const QString streamLavfO = QStringLiteral("stream-lavf-o");
// Seconds of data to gather before playback goes on after the cache ran dry.
inline const QString cachePauseWait = QStringLiteral("cache-pause-wait");
inline const QString vdLavcDr = QStringLiteral("vd-lavc-dr");
// Per loaded file, in the load hook.
inline const QString httpHeaderFields = QStringLiteral("http-header-fields");
inline const QString start = QStringLiteral("start");

// --- playback ---
inline const QString volume = QStringLiteral("volume");
inline const QString speed = QStringLiteral("speed");
inline const QString audioDevice = QStringLiteral("audio-device");

// --- frame interpolation off, enhancement ---
inline const QString vf = QStringLiteral("vf");
// Takes effect with one of the display modes of videoSync; with audio sync libmpv leaves it idle.
inline const QString interpolation = QStringLiteral("interpolation");
inline const QString videoSync = QStringLiteral("video-sync");
// Hand this to the player's property methods, which translate it; given straight to a libmpv that
// has the older spelling alone, it is an unknown property.
inline const QString displayFpsOverride = QStringLiteral("display-fps-override");
inline const QString videoSyncMaxVideoChange = QStringLiteral("video-sync-max-video-change");
inline const QString videoSyncMaxAudioChange = QStringLiteral("video-sync-max-audio-change");
// A list of paths. Sent as a node array each path stays one item, while the text form is split at
// the path separator.
inline const QString glslShaders = QStringLiteral("glsl-shaders");
// The picture after the video filters; videoParams describes it before them, so the two differ
// when a filter changes size or format.
inline const QString videoOutParams = QStringLiteral("video-out-params");

// --- the OpenGL picture's place in the window it is drawn into ---
inline const QString background = QStringLiteral("background");
// The four margins are fractions of the window, not pixels: 0.1 on the left of a window 1000
// pixels wide leaves 100 pixels free.
inline const QString videoMarginRatioLeft = QStringLiteral("video-margin-ratio-left");
inline const QString videoMarginRatioRight = QStringLiteral("video-margin-ratio-right");
inline const QString videoMarginRatioTop = QStringLiteral("video-margin-ratio-top");
inline const QString videoMarginRatioBottom = QStringLiteral("video-margin-ratio-bottom");

// --- observed and read ---
inline const QString timePos = QStringLiteral("time-pos");
inline const QString duration = QStringLiteral("duration");
inline const QString playlistPlayingPos = QStringLiteral("playlist-playing-pos");
// True whenever no playback is going on, so also while paused or waiting for the cache; idleActive
// is the one that means no file is loaded.
inline const QString coreIdle = QStringLiteral("core-idle");
inline const QString pausedForCache = QStringLiteral("paused-for-cache");
// A timestamp, where demuxerCacheDuration is a length: at position 60 with 10 seconds read ahead,
// this is about 70 and the other about 10.
inline const QString demuxerCacheTime = QStringLiteral("demuxer-cache-time");
inline const QString demuxerCacheDuration = QStringLiteral("demuxer-cache-duration");
inline const QString cacheBufferingState = QStringLiteral("cache-buffering-state");
inline const QString audioParams = QStringLiteral("audio-params");
inline const QString audioBitrate = QStringLiteral("audio-bitrate");
inline const QString audioDeviceList = QStringLiteral("audio-device-list");
inline const QString videoParams = QStringLiteral("video-params");
inline const QString trackList = QStringLiteral("track-list");
inline const QString eofReached = QStringLiteral("eof-reached");
inline const QString idleActive = QStringLiteral("idle-active");
inline const QString subText = QStringLiteral("sub-text");
inline const QString secondarySubText = QStringLiteral("secondary-sub-text");
// The decoder really in use, "no" for software; hwdec is just the request, which libmpv may fail
// to meet.
inline const QString hwdecCurrent = QStringLiteral("hwdec-current");
inline const QString currentAo = QStringLiteral("current-ao");

// --- the performance guard's counters and snapshot ---
inline const QString frameDropCount = QStringLiteral("frame-drop-count");
// Frames dropped by the decoder; frameDropCount counts those the video output dropped.
inline const QString decoderFrameDropCount = QStringLiteral("decoder-frame-drop-count");
inline const QString containerFps = QStringLiteral("container-fps");
inline const QString mistimedFrameCount = QStringLiteral("mistimed-frame-count");
inline const QString voDelayedFrameCount = QStringLiteral("vo-delayed-frame-count");
inline const QString avsync = QStringLiteral("avsync");
inline const QString displaySyncActive = QStringLiteral("display-sync-active");
inline const QString gpuApi = QStringLiteral("gpu-api");
inline const QString gpuContext = QStringLiteral("gpu-context");
inline const QString videoCodec = QStringLiteral("video-codec");
inline const QString estimatedVfFps = QStringLiteral("estimated-vf-fps");
inline const QString cacheSpeed = QStringLiteral("cache-speed");
inline const QString cacheDuration = QStringLiteral("cache-duration");
inline const QString demuxerCacheState = QStringLiteral("demuxer-cache-state");
inline const QString demuxerViaNetwork = QStringLiteral("demuxer-via-network");

// --- commands ---
inline const QString loadfile = QStringLiteral("loadfile");
inline const QString stop = QStringLiteral("stop");
inline const QString seek = QStringLiteral("seek");
inline const QString changeList = QStringLiteral("change-list");
inline const QString aoReload = QStringLiteral("ao-reload");

// --- hooks ---
inline const QString onLoad = QStringLiteral("on_load");
// A hook holds the core until it is continued with the id of that run, so a run left unanswered
// stalls the player.
inline const QString onUnload = QStringLiteral("on_unload");

// A name whose spelling depends on the libmpv release: the current spelling
// and every spelling to try, newest first.
struct VersionedName {
    // The key callers use, and also the spelling the player falls back to when no candidate is
    // known.
    QString name;
    QStringList candidates;
};
// libmpv 0.35 has no "display-fps-override" (it is "override-display-fps")
// and knows "demuxer-cache-dir" only as "cache-dir" in some builds.
const QList<VersionedName> &versionedNames();

} // namespace tavik::media::mpv
