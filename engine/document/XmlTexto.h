#pragma once
// Moved to common/XmlTexto.h; this path keeps working.
#include "common/XmlTexto.h"
