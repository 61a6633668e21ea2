#include "platform/xbase/recordbuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace tandoril::xbase::detail {

namespace {

std::size_t pageRounded(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Large blocks are whole huge pages, aligned on them, so that the kernel can back them with huge pages.
std::size_t blockRounded(std::size_t bytes) {
    return bytes >= kLargeBlock ? (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock : pageRounded(bytes);
}

void* mapAligned(std::size_t bytes) {
    if (bytes < kLargeBlock) {
        void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            throw std::bad_alloc();
        return block;
    }
    void* raw =
        mmap(nullptr, bytes + kLargeBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargeBlock - 1) & ~(std::uintptr_t(kLargeBlock) - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + bytes + kLargeBlock;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - (aligned + bytes));
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // a hint; without it all works the same
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void* allocateLarge(std::size_t bytes) {
    return mapAligned(blockRounded(bytes));
}

void releaseLarge(void* block, std::size_t bytes) {
    munmap(block, blockRounded(bytes));
}

RecordBuffer::~RecordBuffer() {
    clear();
}

void RecordBuffer::reserve(std::size_t capacity) {
    capacity = blockRounded(capacity);
    if (capacity < kLargeBlock) {
        // A small block lives on the heap: mapping and unmapping it would cost more than copying it, an
        // unmap above all, which makes every processor of the process drop the block from its TLB.
        void* grown = std::realloc(m_data, capacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<char*>(grown);
        std::memset(m_data + m_capacity, 0, capacity - m_capacity);
    } else if (m_capacity < kLargeBlock) {
        char* block = static_cast<char*>(mapAligned(capacity));
        if (m_data != nullptr)
            std::memcpy(block, m_data, m_size);
        std::free(m_data);
        m_data = block;
    } else {
        // Moved by remapping its pages, never copied, to an aligned place.
        void* target = mapAligned(capacity);
        void* moved = mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (moved == MAP_FAILED) {
            munmap(target, capacity);
            throw std::bad_alloc();
        }
        m_data = static_cast<char*>(moved);
        madvise(m_data, capacity, MADV_HUGEPAGE);
    }
    m_capacity = capacity;
}

void RecordBuffer::resize(std::size_t size) {
    if (size > m_capacity)
        reserve(m_capacity == 0 ? size : std::max(size, m_capacity + m_capacity / 2));
    else if (size < m_size)
        std::memset(m_data + size, 0, m_size - size);
    m_size = size;
}

void RecordBuffer::clear() {
    if (m_capacity >= kLargeBlock)
        munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

} // namespace tandoril::xbase::detail
