// The slow paths of the least-significant-bit-first reader: byte refills at
// the end of a block, block reads and the zero padding past the end.
#include "archive/codecs/arxLsbBitReader.h"

namespace sorvane {

TLsbBitReader::TLsbBitReader(TMemberIo& io, std::vector<std::uint8_t>& buffer,
                             std::int64_t bufferSize, std::int64_t limit)
    : io_(io), buffer_(buffer), bufferSize_(bufferSize), left_(std::max<std::int64_t>(limit, 0)) {
    if (buffer_.size() != static_cast<std::size_t>(bufferSize_))
        buffer_.resize(static_cast<std::size_t>(bufferSize_));
}

bool TLsbBitReader::ReadBlock() {
    if (ended_) return false;
    if (left_ <= 0 || Canceled() || !io_.Read) {
        stoppedByCancel_ = left_ > 0 && Canceled();
        ended_ = true;
        return false;
    }
    const std::int64_t want = std::min(bufferSize_, left_);
    const std::int64_t got = std::min(io_.Read(buffer_.data(), want), want);
    if (got <= 0) {
        // The input ends before the limit does.
        cut_ = true;
        ended_ = true;
        return false;
    }
    left_ -= got;
    fill_ = got;
    pos_ = 0;
    return true;
}

bool TLsbBitReader::ByteRefill(int n) {
    while (count_ < n) {
        if (pos_ == fill_ && !ReadBlock()) return false;
        bits_ |= std::uint64_t{buffer_[static_cast<std::size_t>(pos_++)]} << count_;
        count_ += 8;
    }
    // What the block still holds, without reading the next one.
    while (count_ <= kMaxBits && pos_ < fill_) {
        bits_ |= std::uint64_t{buffer_[static_cast<std::size_t>(pos_++)]} << count_;
        count_ += 8;
    }
    return true;
}

void TLsbBitReader::Pad(int n) {
    while (count_ < n) {
        count_ += 8;
        ++padded_;
    }
}

} // namespace sorvane
