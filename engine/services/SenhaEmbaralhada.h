#pragma once
// Moved to common/SenhaEmbaralhada.h; this path keeps working.
#include "common/SenhaEmbaralhada.h"
