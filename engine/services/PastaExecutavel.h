#pragma once
// Moved to common/PastaExecutavel.h; this path keeps working.
#include "common/PastaExecutavel.h"
