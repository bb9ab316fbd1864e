// The DOS programs' operator new and delete: free lists by size.
//
// A run makes and drops thousands of small strings (every row of a
// bulletin is built from a few dozen), and DJGPP's malloc searches and
// merges its free lists on every call: on a 386 that was a fifth of a run.
// Here a block of up to kLargestPooled bytes comes from the free list of its
// size class, and goes back to it when deleted; the lists are filled from
// chunks that malloc gives and that are never handed back, so a program
// keeps the most it ever held of each class, which for these programs is a
// few kilobytes. Larger blocks are malloc's own.
//
// Every block has a header in front of it that names its class, as a plain
// delete does not say how large the block was; the header keeps the block
// aligned as operator new must.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kHeader = kAlignment;
constexpr std::size_t kLargestPooled = 4096;
constexpr std::size_t kChunk = 16384;
// Classes of 16 bytes up to 256, then powers of two.
constexpr std::size_t kFineStep = 16;
constexpr std::size_t kFineLimit = 256;
constexpr int kFineClasses = static_cast<int>(kFineLimit / kFineStep);  // 16, 32, ... 256
constexpr int kClasses = kFineClasses + 4;                              // 512 ... 4096
constexpr std::uint32_t kMallocBlock = 0xFFFFFFFF;
// A block of malloc's keeps where malloc's own block starts in front of its
// header, and may need up to kAlignment - 1 bytes to be aligned.
constexpr std::size_t kMallocExtra = sizeof(char*) + kAlignment - 1 + kHeader;

static_assert(kHeader >= sizeof(std::uint32_t) && kHeader % alignof(void*) == 0);

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* gFree[kClasses];
char* gChunkNext = nullptr;
char* gChunkEnd = nullptr;

int classOf(std::size_t size) {
    if (size <= kFineLimit) {
        return size == 0 ? 0 : static_cast<int>((size - 1) / kFineStep);
    }
    int sizeClass = kFineClasses;
    for (std::size_t capacity = kFineLimit * 2; capacity < size; capacity *= 2) {
        ++sizeClass;
    }
    return sizeClass;
}

std::size_t capacityOf(int sizeClass) {
    if (sizeClass < kFineClasses) {
        return static_cast<std::size_t>(sizeClass + 1) * kFineStep;
    }
    return kFineLimit << (sizeClass - kFineClasses + 1);
}

char* aligned(char* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + (kAlignment - address % kAlignment) % kAlignment;
}

// A new block of `sizeClass`, carved from the current chunk; nullptr when
// malloc has no memory left.
char* carve(int sizeClass) {
    const std::size_t block = kHeader + capacityOf(sizeClass);
    if (gChunkNext == nullptr || static_cast<std::size_t>(gChunkEnd - gChunkNext) < block) {
        auto* chunk = static_cast<char*>(std::malloc(kChunk + kAlignment));
        if (chunk == nullptr) {
            return nullptr;
        }
        gChunkNext = aligned(chunk);
        gChunkEnd = chunk + kChunk + kAlignment;
    }
    char* start = gChunkNext;
    gChunkNext += block;
    return start;
}

void* allocate(std::size_t size) {
    char* start = nullptr;
    std::uint32_t tag = kMallocBlock;
    if (size <= kLargestPooled) {
        const int sizeClass = classOf(size);
        if (FreeBlock* block = gFree[sizeClass]) {
            gFree[sizeClass] = block->next;
            return block;
        }
        start = carve(sizeClass);
        tag = static_cast<std::uint32_t>(sizeClass);
    } else if (size <= static_cast<std::size_t>(-1) - kMallocExtra) {
        auto* raw = static_cast<char*>(std::malloc(size + kMallocExtra));
        if (raw != nullptr) {
            start = aligned(raw + sizeof(char*));
            // Where malloc's block begins, just in front of the header.
            reinterpret_cast<char**>(start)[-1] = raw;
        }
    }
    if (start == nullptr) {
        return nullptr;
    }
    *reinterpret_cast<std::uint32_t*>(start) = tag;
    return start + kHeader;
}

void release(void* p) {
    if (p == nullptr) {
        return;
    }
    char* start = static_cast<char*>(p) - kHeader;
    const std::uint32_t tag = *reinterpret_cast<std::uint32_t*>(start);
    if (tag == kMallocBlock) {
        std::free(reinterpret_cast<char**>(start)[-1]);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = gFree[tag];
    gFree[tag] = block;
}

void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = allocate(size)) {
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void operator delete(void* p) noexcept {
    release(p);
}

void operator delete[](void* p) noexcept {
    release(p);
}

void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
