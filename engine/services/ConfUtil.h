#pragma once
// Moved to common/ConfUtil.h; this path keeps working.
#include "common/ConfUtil.h"
