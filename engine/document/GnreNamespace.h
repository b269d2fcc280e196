#pragma once
// Moved to common/GnreNamespace.h; this path keeps working.
#include "common/GnreNamespace.h"
