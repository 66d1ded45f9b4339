/*
 * Opens the engine's shared library at run time and fills a table of function pointers from it,
 * symbol by symbol. A map kept for the process holds the finished tables by file name; a table
 * enters it only after its symbols have all resolved, so a failed load leaves no entry behind.
 */
#include "mpv_library.h"

#include "platform/media_player.h"

#include <QHash>

#include <dlfcn.h>

#include <mutex>

namespace veltro::plugins {

namespace {

// The function type comes from the field passed in, so name and field must belong together: the
// cast would hide a mismatch.
template <class Function>
void resolve(void* handle, const char* name, Function& into) {
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (!into) throw platform::MediaPlayerError(std::string("media engine lacks ") + name);
}

std::shared_ptr<const MpvLibrary> open(const QString& fileName) {
    void* handle = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, which must not be added to a std::string.
        const char* why = dlerror();
        throw platform::MediaPlayerError(std::string("media engine not loaded: ") +
                                         (why ? why : "?"));
    }
    auto library = std::make_shared<MpvLibrary>();
    try {
        resolve(handle, "mpv_create", library->create);
        resolve(handle, "mpv_initialize", library->initialize);
        resolve(handle, "mpv_terminate_destroy", library->terminateDestroy);
        resolve(handle, "mpv_set_option_string", library->setOptionString);
        resolve(handle, "mpv_command", library->command);
        resolve(handle, "mpv_get_property", library->getProperty);
        resolve(handle, "mpv_wait_event", library->waitEvent);
        resolve(handle, "mpv_wakeup", library->wakeup);
        resolve(handle, "mpv_set_wakeup_callback", library->setWakeupCallback);
        resolve(handle, "mpv_observe_property", library->observeProperty);
        resolve(handle, "mpv_set_property_string", library->setPropertyString);
        resolve(handle, "mpv_error_string", library->errorString);
        resolve(handle, "mpv_render_context_create", library->renderCreate);
        resolve(handle, "mpv_render_context_set_update_callback", library->renderSetUpdateCallback);
        resolve(handle, "mpv_render_context_update", library->renderUpdate);
        resolve(handle, "mpv_render_context_render", library->renderRender);
        resolve(handle, "mpv_render_context_free", library->renderFree);
    } catch (...) {
        // No caller has seen the table yet, so nothing can still call into the code released here.
        dlclose(handle);
        throw;
    }
    // Never closed: players on other threads may still hold its code.
    return library;
}

}  // namespace

std::shared_ptr<const MpvLibrary> MpvLibrary::load(const QString& fileName) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const MpvLibrary>> loaded;
    // Held during open() too, so two threads asking for the same name load it once; a caller with
    // another name waits as well.
    const std::lock_guard lock(mutex);
    if (const auto known = loaded.value(fileName)) return known;
    auto library = open(fileName);
    loaded.insert(fileName, library);
    return library;
}

}  // namespace veltro::plugins
