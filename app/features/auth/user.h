#pragma once

// The account record lives with the other account readers in data/; this is the short path.
#include "features/auth/data/user.h"
