#pragma once
// Moved to common/TiposConfiguracao.h; this path keeps working.
#include "common/TiposConfiguracao.h"
