#pragma once
// Moved to common/GNRETipos.h; this path keeps working.
#include "common/GNRETipos.h"
