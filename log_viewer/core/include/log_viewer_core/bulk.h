// Memory for the many small things a load keeps until the register is
// closed or read again: the records and the texts of their payloads. It
// comes in blocks that grow to a few megabytes, which the system may back
// with huge pages, so that filling it costs few page faults; it is given
// back all at once.
#pragma once

#include "log_viewer_core/record.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace sevrin {

class TnBulk {
public:
    TnBulk() = default;
    TnBulk(const TnBulk&) = delete;
    TnBulk& operator=(const TnBulk&) = delete;
    ~TnBulk() = default;

    // Room for n objects of T, suitably aligned; it stays where it is until
    // Clear. Throws std::bad_alloc.
    template <class T>
    T* Take(size_t n)
    {
        return static_cast<T*>(Take(n * sizeof(T), alignof(T)));
    }
    void* Take(size_t bytes, size_t align);
    // Gives every block back.
    void Clear();

private:
    struct Free {
        void operator()(std::byte* p) const;
    };
    struct Block {
        std::unique_ptr<std::byte[], Free> data;
        size_t size = 0;
        size_t used = 0;
    };
    std::vector<Block> blocks_;
};

// The records of a register in file order, made in place in chunks that
// never move, so a record's address holds while the list grows.
class TnRecordStore {
public:
    TnRecordStore() = default;
    TnRecordStore(const TnRecordStore&) = delete;
    TnRecordStore& operator=(const TnRecordStore&) = delete;
    ~TnRecordStore() { clear(); }

    TnLogRecord& emplace_back(int32_t number);
    TnLogRecord& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    size_t size() const { return size_; }
    void pop_back();
    // Drops the records and gives their memory back.
    void clear();

private:
    static constexpr size_t kChunk = 1024;
    std::vector<TnLogRecord*> chunks_;
    size_t size_ = 0;
    TnBulk bulk_;
};

} // namespace sevrin
