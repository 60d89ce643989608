// The ARC and PAK family as the table of archive families knows it.
#pragma once

#include "archive/arxFamilies.h"

namespace sorvane {

extern const TArxFamily kArcFamily;

} // namespace sorvane
