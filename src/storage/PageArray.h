#pragma once
// A fixed array backed by its own anonymous mapping. The store needs three things a
// plain new[] cannot give: an allocation failure reported without an exception, pages
// that cost nothing until touched (a short recording in a full-capacity array stays
// small), and shrinking in place without a second copy of 630 MB.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class TPageArrayBase {
public:
    TPageArrayBase() = default;
    ~TPageArrayBase() { Release(); }
    TPageArrayBase(const TPageArrayBase&) = delete;
    TPageArrayBase& operator=(const TPageArrayBase&) = delete;

    // How the pages will be written. A bulk fill (a file read in one go) is cheaper on
    // huge pages. A recording writes a few kilobytes at a time on a thread that must
    // never stall: a huge page's first write may wait for the kernel to compact memory,
    // which costs milliseconds, so it gets ordinary pages.
    enum class TFill { Bulk, Steady };

    // Replaces the content by `bytes` fresh zero bytes. On failure (address space or
    // memory refused) the array is left empty and false is returned.
    bool Allocate(std::size_t bytes, TFill fill);
    // Keeps the first `bytes` bytes and returns the pages beyond them to the system;
    // the address of what is kept does not change.
    void ShrinkTo(std::size_t bytes);
    void Release();

    std::size_t Bytes() const { return bytes; }

protected:
    void* base = nullptr;
    std::size_t bytes = 0;   // usable size
    std::size_t mapped = 0;  // whole pages mapped
};

template <typename T>
class TPageArray : public TPageArrayBase {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    bool Allocate(std::size_t count, TFill fill) {
        if (count > SIZE_MAX / sizeof(T)) return false;
        return TPageArrayBase::Allocate(count * sizeof(T), fill);
    }
    void ShrinkTo(std::size_t count) { TPageArrayBase::ShrinkTo(count * sizeof(T)); }

    T* Data() { return static_cast<T*>(base); }
    const T* Data() const { return static_cast<const T*>(base); }
    std::size_t Size() const { return bytes / sizeof(T); }
    T& operator[](std::size_t i) { return Data()[i]; }
    const T& operator[](std::size_t i) const { return Data()[i]; }
};
