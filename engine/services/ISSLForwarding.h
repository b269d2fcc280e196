#pragma once
// Moved to common/ISSLForwarding.h; this path keeps working.
#include "common/ISSLForwarding.h"
