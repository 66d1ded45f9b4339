// Compiled against one layer's include path at a time (CMakeLists.txt): a layer sees its own
// headers and those of the layers it depends on, never a layer above or beside it.

#if defined(VELTRO_LAYER_CORE)
#if !__has_include("core/api/api_client.h")
#error "core/api/api_client.h is not visible"
#endif
#if !__has_include("platform/preferences.h")
#error "platform/preferences.h is not visible"
#endif
#if __has_include("features/auth/auth_controller.h")
#error "features/auth/auth_controller.h is visible"
#endif
#if __has_include("features/chats/data/chat.h")
#error "features/chats/data/chat.h is visible"
#endif
#if __has_include("main/app_context.h")
#error "main/app_context.h is visible"
#endif
#elif defined(VELTRO_LAYER_MEDIA)
#if !__has_include("features/media/upload_service.h")
#error "features/media/upload_service.h is not visible"
#endif
#if !__has_include("core/data/json_read.h")
#error "core/data/json_read.h is not visible"
#endif
#if __has_include("features/auth/auth_controller.h")
#error "features/auth/auth_controller.h is visible"
#endif
#if __has_include("features/chats/data/local/outbox_item.h")
#error "features/chats/data/local/outbox_item.h is visible"
#endif
#elif defined(VELTRO_LAYER_CHATS)
#if !__has_include("features/auth/auth_controller.h")
#error "features/auth/auth_controller.h is not visible"
#endif
#if !__has_include("features/media/upload_service.h")
#error "features/media/upload_service.h is not visible"
#endif
#if __has_include("features/settings/settings_services.h")
#error "features/settings/settings_services.h is visible"
#endif
#if __has_include("main/app_context.h")
#error "main/app_context.h is visible"
#endif
#elif defined(VELTRO_LAYER_SETTINGS)
#if !__has_include("features/auth/ui/form_screen_state.h")
#error "features/auth/ui/form_screen_state.h is not visible"
#endif
#if __has_include("features/chats/data/sync_service.h")
#error "features/chats/data/sync_service.h is visible"
#endif
#else
#error "compiled for no layer"
#endif
