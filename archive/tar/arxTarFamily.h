// The tar family as the table of archive families knows it.
#pragma once

#include "archive/arxFamilies.h"

namespace sorvane {

extern const TArxFamily kTarFamily;

} // namespace sorvane
