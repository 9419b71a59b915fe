/*
 * Opens libmpv at run time and fills a table with pointers to its functions. MpvApi::shared() is
 * the way in: under a lock it runs loadApi, which opens the dependencies, then the library, and
 * then looks up each function by name. Either the whole table is filled or an AppError is thrown,
 * so users of the shared table need not test its pointers one by one.
 */
#include "MpvApi.h"

#include "MpvApiDependencies.h"

#include "error/AppError.h"
#include "platform/HeapPolicy.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <dlfcn.h>
#include <mutex>

namespace tavik::media {

namespace {

// Fn is deduced from the table's field, so the cast takes that field's declared signature; dlsym
// itself checks only the name. An absent function leaves null in the slot and its name in
// `missing`, so that loadApi can report all gaps together.
template <typename Fn>
void resolve(void *lib, Fn &slot, const char *name, QStringList &missing)
{
    slot = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!slot)
        missing << QString::fromLatin1(name);
}

std::shared_ptr<const MpvApi> loadApi()
{
    const QString path = MpvApi::libraryPath();
    // What it needs first, one library at a time, so that no single open
    // holds the dynamic loader's lock for long.
    openDependenciesOneByOne(path);
    platform::clearTakenHeapBlocks();
    // The library stays loaded for the life of the process: cores are torn
    // down on their own threads and may outlive every caller.
    void *lib = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds the library's symbols during the open, so an unmet reference fails here and
    // not in the middle of playback. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded later.
    if (!lib) {
        // dlerror() clears its message when read and may return null, so it is called once and its
        // result kept.
        const char *why = dlerror();
        throw AppError(QStringLiteral("无法加载播放组件"),
                       path + QStringLiteral(": ") + QString::fromLocal8Bit(why ? why : "unknown"));
    }
    auto api = std::make_shared<MpvApi>();
    QStringList missing;
    resolve(lib, api->client_api_version, "mpv_client_api_version", missing);
    resolve(lib, api->error_string, "mpv_error_string", missing);
    resolve(lib, api->free, "mpv_free", missing);
    resolve(lib, api->create, "mpv_create", missing);
    resolve(lib, api->initialize, "mpv_initialize", missing);
    resolve(lib, api->terminate_destroy, "mpv_terminate_destroy", missing);
    resolve(lib, api->set_option_string, "mpv_set_option_string", missing);
    resolve(lib, api->set_property, "mpv_set_property", missing);
    resolve(lib, api->set_property_string, "mpv_set_property_string", missing);
    resolve(lib, api->set_property_async, "mpv_set_property_async", missing);
    resolve(lib, api->get_property_string, "mpv_get_property_string", missing);
    resolve(lib, api->get_property_async, "mpv_get_property_async", missing);
    resolve(lib, api->command_async, "mpv_command_async", missing);
    resolve(lib, api->observe_property, "mpv_observe_property", missing);
    resolve(lib, api->request_log_messages, "mpv_request_log_messages", missing);
    resolve(lib, api->wait_event, "mpv_wait_event", missing);
    resolve(lib, api->set_wakeup_callback, "mpv_set_wakeup_callback", missing);
    resolve(lib, api->hook_add, "mpv_hook_add", missing);
    resolve(lib, api->hook_continue, "mpv_hook_continue", missing);
    resolve(lib, api->get_time_us, "mpv_get_time_us", missing);
    resolve(lib, api->render_context_create, "mpv_render_context_create", missing);
    resolve(lib, api->render_context_set_update_callback, "mpv_render_context_set_update_callback", missing);
    resolve(lib, api->render_context_update, "mpv_render_context_update", missing);
    resolve(lib, api->render_context_render, "mpv_render_context_render", missing);
    resolve(lib, api->render_context_get_info, "mpv_render_context_get_info", missing);
    resolve(lib, api->render_context_report_swap, "mpv_render_context_report_swap", missing);
    resolve(lib, api->render_context_free, "mpv_render_context_free", missing);
    if (!missing.isEmpty()) {
        // No core exists yet, so the library can be closed again; the half-filled table goes with
        // the throw.
        dlclose(lib);
        throw AppError(QStringLiteral("播放组件版本不兼容"),
                       path + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", ")));
    }
    return api;
}

} // namespace

QString MpvApi::errorText(int code) const
{
    // A null function or a null text falls back to the number: -5 gives "error -5".
    if (error_string) {
        if (const char *text = error_string(code))
            return QString::fromUtf8(text);
    }
    return QStringLiteral("error %1").arg(code);
}

QString MpvApi::libraryPath()
{
    const QString fromEnv = qEnvironmentVariable("LIBMPV_LIBRARY_PATH");
    // The trim serves only this test: a value of spaces counts as unset, while another is returned
    // exactly as written.
    if (!fromEnv.trimmed().isEmpty())
        return fromEnv;
    // With no slash in the name, dlopen looks through the system's library search paths.
    return QStringLiteral("libmpv.so.2");
}

std::shared_ptr<const MpvApi> MpvApi::shared()
{
    static std::mutex lock;
    static std::shared_ptr<const MpvApi> api;
    // Held during the load as well, so callers arriving meanwhile wait for its result instead of
    // starting a second one.
    std::lock_guard guard(lock);
    if (!api)
        api = loadApi(); // a failure leaves the slot empty so a later call tries again
    return api;
}

} // namespace tavik::media
