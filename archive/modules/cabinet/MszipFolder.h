// The MSZIP folders of the cabinet module: a folder's data blocks, which may
// run over several cabinets, decoded one by one with zlib and each checked
// (its checksum, its "CK" signature, a Deflate stream that ends inside the
// block and exactly the size the block records), so a damaged block is found
// where it lies and nothing decoded after it is handed out.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {

// The part of a folder that one cabinet holds.
struct TFolderSegment {
    std::string Path;           // the cabinet
    std::int64_t DataStart = 0; // its first CFDATA block
    std::uint16_t Blocks = 0;
    std::uint8_t DataReserve = 0; // bytes behind each block's header
};

// Reads `count` bytes at `pos` of the cabinet at `path`; false when they are
// not all there.
using TCabinetBytes =
    std::function<bool(const std::string& path, std::int64_t pos, void* out, std::size_t count)>;
// Takes decoded bytes; false refuses them (the copy stops).
using TFolderOutput = std::function<bool(const std::uint8_t* data, std::size_t count)>;

enum class TFolderCopy : std::uint8_t { Done, Damaged, Refused };

// One folder being decoded; Reset starts another.
class TMszipFolder {
public:
    static constexpr std::uint64_t kWhole = std::numeric_limits<std::uint64_t>::max();

    TMszipFolder();
    ~TMszipFolder();
    TMszipFolder(const TMszipFolder&) = delete;
    TMszipFolder& operator=(const TMszipFolder&) = delete;

    // Starts the folder `identity` made of `segments`, forgetting the last.
    void Reset(const void* identity, std::vector<TFolderSegment> segments);
    const void* Identity() const { return identity_; }
    // Hands the bytes [offset, offset + length) of the folder to `output`,
    // decoding from the folder's start again when they lie behind what was
    // decoded. Damaged: a block they need is damaged or missing (DamagedFrom
    // says where its data begin); what was handed out before it is sound.
    TFolderCopy Copy(std::uint64_t offset, std::uint64_t length, const TCabinetBytes& read,
                     const TFolderOutput& output);
    // Where the folder's first damaged block begins in its data; kWhole while
    // none is known.
    std::uint64_t DamagedFrom() const { return damagedFrom_; }

private:
    void Restart();
    // Decodes the next block into the output buffer; false when it is
    // damaged, missing, or the folder has no more.
    bool NextBlock(const TCabinetBytes& read);
    // Reads the next stored block, joining a block split at the end of a
    // cabinet with its rest in the next; false when it cannot be read whole.
    bool ReadBlock(const TCabinetBytes& read, std::uint32_t& uncompressed);
    bool ReadPart(const TCabinetBytes& read, std::uint16_t& uncompressed);

    const void* identity_ = nullptr;
    std::vector<TFolderSegment> segments_;
    std::size_t segment_ = 0;
    std::uint16_t block_ = 0;      // within the segment
    std::int64_t position_ = 0;    // of that block in its cabinet
    std::vector<std::uint8_t> in_; // the stored block
    std::vector<std::uint8_t> out_, previous_;
    std::size_t outSize_ = 0, previousSize_ = 0;
    std::uint64_t outStart_ = 0; // where out_ lies in the folder's data
    std::uint64_t damagedFrom_ = kWhole;
    struct TInflater;
    std::unique_ptr<TInflater> inflater_;
};

} // namespace sorvane
