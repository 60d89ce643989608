// What lies at a header position: the one outcome every family's header
// reader gives, and its directory walk and its extraction reader branch on.
// What a family says beyond it (the kind of block, the header's fields) lies
// in the record the reader fills.
#pragma once

#include <cstdint>

namespace sorvane {

enum class TArxHeaderRead : std::uint8_t {
    Header,   // a header of the kind asked for (a member's, the main header), read whole
    Skip,     // a block of another kind, read whole: passed over
    End,      // the end of the members
    CutShort, // a header cut short by the end of the file
    Bad,      // no header there, or a damaged one
};

} // namespace sorvane
