/*
 * Finds the router's direct MessageFrames child or creates it; its constructor claims the frames
 * and re-emits each as arrived, and the router owns it.
 */
#include "features/chats/data/message_frames.h"

#include "core/ws/ws_event_router.h"

namespace veltro {

MessageFrames& MessageFrames::of(WsEventRouter& router) {
    auto* existing = router.findChild<MessageFrames*>(QString(), Qt::FindDirectChildrenOnly);
    return existing ? *existing : *new MessageFrames(router);
}

MessageFrames::MessageFrames(WsEventRouter& router) : QObject(&router) {
    router.claim(frameType(), this, [this](const QJsonObject& frame) { emit arrived(frame); });
}

}  // namespace veltro
