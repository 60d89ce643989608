// The ZOO family as the table of archive families knows it.
#pragma once

#include "archive/arxFamilies.h"

namespace sorvane {

extern const TArxFamily kZooFamily;

} // namespace sorvane
