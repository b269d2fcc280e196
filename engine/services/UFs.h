#pragma once
// Moved to common/UFs.h; this path keeps working.
#include "common/UFs.h"
