#pragma once

#include <cstddef>
#include <new>

namespace tandoril::xbase::detail {

// The records of one table, one contiguous block as in the file. Large tables grow by remapping pages rather
// than by copying, so that a table in memory costs little more than its file; small ones live on the heap.
class RecordBuffer {
public:
    RecordBuffer() = default;
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    ~RecordBuffer();

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    void resize(std::size_t size); // new bytes are zero
    void clear();                  // size 0, memory given back

private:
    void reserve(std::size_t capacity);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Large blocks (record buffers, index arrays) are mapped aligned on huge pages and ask for transparent huge
// pages: page faults then cost a fraction, and lookups spread over a large table miss the TLB far less.
void* allocateLarge(std::size_t bytes);
void releaseLarge(void* block, std::size_t bytes);
inline constexpr std::size_t kLargeBlock = std::size_t(1) << 21;

template <typename T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= kLargeBlock ? allocateLarge(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlock)
            releaseLarge(block, bytes);
        else
            ::operator delete(block);
    }
    template <typename U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

} // namespace tandoril::xbase::detail
