#pragma once

#include "core/logging/log_categories.h"
