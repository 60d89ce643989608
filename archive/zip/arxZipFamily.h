// The ZIP family as the table of archive families knows it.
#pragma once

#include "archive/arxFamilies.h"

namespace sorvane {

extern const TArxFamily kZipFamily;

} // namespace sorvane
