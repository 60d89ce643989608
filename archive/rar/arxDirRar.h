// The directory walk of RAR archives (block format of versions 1.5 to 4):
// file blocks with OEM or Unicode names, members continued across volumes.
#pragma once

#include "archive/arxArxon.h"

#include <cstdint>

namespace sorvane {

struct TRarBlock;

class TRarWalk : public TArxonWalk {
public:
    void SetUp(TArxon& arx) override;
    void Step(TArxon& arx) override;

private:
    void FileStep(TArxon& arx, const TRarBlock& block);
    void Report(TArxon& arx, const TRarBlock& block);
    // Reads the archive header of the volume just opened and moves behind it.
    bool EnterVolume(TArxon& arx);

    // Moves to the block at `next`; a volume that ends there without its end
    // block, when its members need one, ends the walk cut short.
    void MoveOn(TArxon& arx, std::int64_t next);

    std::int64_t packedSum_ = 0; // packed sizes of the parts seen so far
    bool needsEndBlock_ = false; // a member of RAR 2.0 or later was seen
};

} // namespace sorvane
