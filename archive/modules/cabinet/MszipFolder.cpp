// The MSZIP folders of the cabinet module.
#include "archive/modules/cabinet/MszipFolder.h"

#include "archive/arxLittleEndian.h"

#include <algorithm>
#include <zlib.h>

namespace sorvane {
namespace {

// An MSZIP block holds at most 32 KiB of data, its stored form at most that
// and 6 KiB more; a block split between two cabinets is joined first.
constexpr std::size_t kFrameSize = 32768;
constexpr std::size_t kMaxStoredBlock = 2 * 65535;
constexpr std::size_t kBlockHeaderSize = 8;

// The CFDATA checksum: the XOR of the little-endian 32-bit words of `data`,
// the bytes of an odd tail taken most significant first.
std::uint32_t CabChecksum(const std::uint8_t* data, std::size_t count, std::uint32_t seed) {
    std::uint32_t sum = seed;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        sum ^= GetLe32(data + i);
    std::uint32_t tail = 0;
    for (; i < count; ++i)
        tail = (tail << 8) | data[i];
    return sum ^ tail;
}

} // namespace

struct TMszipFolder::TInflater {
    z_stream Stream{};
    bool Ready = false;
    TInflater() { Ready = inflateInit2(&Stream, -MAX_WBITS) == Z_OK; }
    ~TInflater() {
        if (Ready) inflateEnd(&Stream);
    }
};

TMszipFolder::TMszipFolder()
    : out_(kFrameSize), previous_(kFrameSize), inflater_(std::make_unique<TInflater>()) {
    in_.reserve(kMaxStoredBlock);
}

TMszipFolder::~TMszipFolder() = default;

void TMszipFolder::Reset(const void* identity, std::vector<TFolderSegment> segments) {
    identity_ = identity;
    segments_ = std::move(segments);
    damagedFrom_ = kWhole;
    Restart();
}

void TMszipFolder::Restart() {
    segment_ = 0;
    block_ = 0;
    position_ = segments_.empty() ? 0 : segments_.front().DataStart;
    outSize_ = 0;
    outStart_ = 0;
}

TFolderCopy TMszipFolder::Copy(std::uint64_t offset, std::uint64_t length,
                               const TCabinetBytes& read, const TFolderOutput& output) {
    const std::uint64_t end = offset + length;
    if (end < offset || end > damagedFrom_) return TFolderCopy::Damaged;
    if (offset < outStart_) Restart();
    std::uint64_t at = offset;
    while (at < end) {
        const std::uint64_t held = outStart_ + outSize_;
        if (at >= held) {
            if (!NextBlock(read)) return TFolderCopy::Damaged;
            continue;
        }
        const std::uint64_t count = std::min(held, end) - at;
        if (!output(out_.data() + (at - outStart_), static_cast<std::size_t>(count)))
            return TFolderCopy::Refused;
        at += count;
    }
    return TFolderCopy::Done;
}

bool TMszipFolder::NextBlock(const TCabinetBytes& read) {
    const std::uint64_t start = outStart_ + outSize_;
    std::uint32_t uncompressed = 0;
    z_stream& z = inflater_->Stream;
    bool sound = inflater_->Ready && ReadBlock(read, uncompressed) && uncompressed > 0 &&
                 uncompressed <= kFrameSize && in_.size() >= 2 && in_[0] == 'C' && in_[1] == 'K';
    // Decoded into the spare buffer with the last block as its dictionary,
    // so a damaged block leaves the sound one before it in place.
    if (sound) sound = inflateReset(&z) == Z_OK;
    if (sound && outSize_ > 0)
        sound = inflateSetDictionary(&z, out_.data(), static_cast<uInt>(outSize_)) == Z_OK;
    if (sound) {
        z.next_in = in_.data() + 2;
        z.avail_in = static_cast<uInt>(in_.size() - 2);
        z.next_out = previous_.data();
        z.avail_out = static_cast<uInt>(kFrameSize);
        const int result = inflate(&z, Z_FINISH);
        sound = result == Z_STREAM_END && kFrameSize - z.avail_out == uncompressed;
    }
    if (!sound) {
        damagedFrom_ = std::min(damagedFrom_, start);
        return false;
    }
    std::swap(out_, previous_);
    outStart_ = start;
    outSize_ = uncompressed;
    return true;
}

bool TMszipFolder::ReadBlock(const TCabinetBytes& read, std::uint32_t& uncompressed) {
    in_.clear();
    while (segment_ < segments_.size()) {
        const TFolderSegment& segment = segments_[segment_];
        if (block_ >= segment.Blocks) {
            ++segment_;
            block_ = 0;
            if (segment_ < segments_.size()) position_ = segments_[segment_].DataStart;
            continue;
        }
        std::uint16_t size = 0;
        if (!ReadPart(read, size)) return false;
        // A block cut at the end of a cabinet records no size there; its
        // rest, with the size, begins the next cabinet's part of the folder.
        if (size == 0 && block_ >= segment.Blocks && segment_ + 1 < segments_.size()) continue;
        uncompressed = size;
        return true;
    }
    return false;
}

bool TMszipFolder::ReadPart(const TCabinetBytes& read, std::uint16_t& uncompressed) {
    const TFolderSegment& segment = segments_[segment_];
    std::uint8_t head[kBlockHeaderSize];
    if (!read(segment.Path, position_, head, kBlockHeaderSize)) return false;
    const std::uint32_t checksum = GetLe32(head);
    const std::size_t size = GetLe16(head + 4);
    uncompressed = GetLe16(head + 6);
    const std::size_t at = in_.size();
    if (at + size > kMaxStoredBlock) return false;
    in_.resize(at + size);
    const std::int64_t data =
        position_ + static_cast<std::int64_t>(kBlockHeaderSize) + segment.DataReserve;
    if (size > 0 && !read(segment.Path, data, in_.data() + at, size)) return false;
    // A stored checksum covers the data and the two sizes; 0 is none.
    if (checksum != 0 &&
        CabChecksum(head + 4, 4, CabChecksum(in_.data() + at, size, 0)) != checksum)
        return false;
    position_ = data + static_cast<std::int64_t>(size);
    ++block_;
    return true;
}

} // namespace sorvane
