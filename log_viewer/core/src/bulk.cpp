#include "log_viewer_core/bulk.h"

#include <algorithm>
#include <cstdlib>
#include <sys/mman.h>

namespace sevrin {

namespace {

constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = size_t{8} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = size_t{4} << 10;

size_t RoundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

void TnBulk::Free::operator()(std::byte* p) const
{
    std::free(p);
}

void* TnBulk::Take(size_t bytes, size_t align)
{
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        const size_t at = RoundUp(last.used, align);
        if (at <= last.size && bytes <= last.size - at) {
            last.used = at + bytes;
            return last.data.get() + at;
        }
    }
    // Each block twice the last up to the largest; one thing larger than
    // that gets a block of its own.
    const size_t grown = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
    size_t size = std::max(grown, bytes);
    size = RoundUp(size, size >= kHugePage ? kHugePage : kPage);
    const size_t block_align = size >= kHugePage ? kHugePage : alignof(std::max_align_t);
    std::unique_ptr<std::byte[], Free> data(static_cast<std::byte*>(std::aligned_alloc(block_align, size)));
    if (!data)
        throw std::bad_alloc();
    // Touched page by page, a block of records costs a page fault for
    // every few dozen of them; backed by huge pages, a few for them all.
    if (size >= kHugePage)
        madvise(data.get(), size, MADV_HUGEPAGE);
    blocks_.push_back({std::move(data), size, bytes});
    return blocks_.back().data.get();
}

void TnBulk::Clear()
{
    blocks_.clear();
}

TnLogRecord& TnRecordStore::emplace_back(int32_t number)
{
    if (size_ == chunks_.size() * kChunk)
        chunks_.push_back(bulk_.Take<TnLogRecord>(kChunk));
    TnLogRecord* slot = chunks_[size_ / kChunk] + size_ % kChunk;
    new (slot) TnLogRecord(number);
    ++size_;
    return *slot;
}

void TnRecordStore::pop_back()
{
    --size_;
    (*this)[size_].~TnLogRecord();
}

void TnRecordStore::clear()
{
    while (size_ > 0)
        pop_back();
    chunks_.clear();
    bulk_.Clear();
}

} // namespace sevrin
