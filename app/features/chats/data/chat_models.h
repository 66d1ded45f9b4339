#pragma once

// The records through which the client speaks about chats and messages.
#include "core/data/message_kind.h"
#include "core/desktop/new_foreign_message.h"
#include "features/chats/data/channel_search_item.h"
#include "features/chats/data/chat.h"
#include "features/chats/data/content_records.h"
#include "features/chats/data/message.h"
#include "features/chats/data/presence.h"
