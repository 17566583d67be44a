#pragma once
// The model types both Sondrel and its plug-ins compile, laid out as they cross the plug-in
// boundary. Plain C++: no Qt, no GL, so a plug-in can be built against this header alone.
//
// A counted array is one pointer to element 0 (null when empty). The 16 bytes before
// element 0 hold an unused 32-bit field, a 32-bit reference count (-1: constant, never
// freed) and a 64-bit element count. A grid (T3DXYField) is such an array of row pointers,
// a row (T3DXField) such an array of points, so `&WorkLines` is handed to a plug-in as is.
// Blocks come from malloc: every library of the process shares libc's allocator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// x, y, z in millimetres (32-bit floats, 12 bytes).
using T3DPoint = std::array<float, 3>;
static_assert(sizeof(T3DPoint) == 12 && alignof(T3DPoint) == 4, "T3DPoint must be 3 packed floats");

// The face normal, then the three vertices: 12 floats, 48 bytes.
using TTriangle = std::array<T3DPoint, 4>;
static_assert(sizeof(TTriangle) == 48, "TTriangle must be 12 packed floats");
using TMasTriangle = std::vector<TTriangle>;

// Z of a grid point without a measurement.
inline constexpr float NoDataZ = 65535.0f;

struct TDynArrayHeader {
    uint32_t Unused;
    int32_t RefCount;  // -1: a constant array, never counted nor freed
    int64_t Count;
};
static_assert(sizeof(TDynArrayHeader) == 16, "the counted-array header is 16 bytes");
static_assert(offsetof(TDynArrayHeader, RefCount) == 4 && offsetof(TDynArrayHeader, Count) == 8,
              "counted-array header layout");

template <class T> class DynArray;

// Elements move by copying their bytes when an array grows: true of plain data and of
// counted arrays themselves (one pointer, nothing points back at it).
template <class T> struct IsBytewiseRelocatable : std::is_trivially_copyable<T> {};
template <class T> struct IsBytewiseRelocatable<DynArray<T>> : std::true_type {};

// A reference-counted array with the memory form above. Copies share the block (as the
// plug-in's counted reference does); Copy() makes an independent one; SetLength makes the
// block unique before it changes it. Not thread-safe: whoever shares one across threads
// excludes the others around it.
template <class T> class DynArray {
    static_assert(IsBytewiseRelocatable<T>::value, "elements must be movable by their bytes");

public:
    using value_type = T;

    DynArray() = default;
    explicit DynArray(int64_t count) { SetLength(count); }
    DynArray(const DynArray& other) : p(other.p) { AddRef(); }
    DynArray(DynArray&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
    DynArray& operator=(const DynArray& other) {
        if (p != other.p) {
            DynArray keep(other);
            swap(keep);
        }
        return *this;
    }
    DynArray& operator=(DynArray&& other) noexcept {
        DynArray keep(std::move(other));
        swap(keep);
        return *this;
    }
    ~DynArray() { Release(); }

    void swap(DynArray& other) noexcept { std::swap(p, other.p); }

    int64_t size() const { return p ? Header()->Count : 0; }
    bool empty() const { return size() == 0; }
    T* data() { return p; }
    const T* data() const { return p; }
    T& operator[](int64_t i) { return p[i]; }
    const T& operator[](int64_t i) const { return p[i]; }
    T* begin() { return p; }
    T* end() { return p + size(); }
    const T* begin() const { return p; }
    const T* end() const { return p + size(); }
    T& back() { return p[size() - 1]; }
    const T& back() const { return p[size() - 1]; }

    int32_t RefCount() const { return p ? Header()->RefCount : 0; }
    // Room for elements without a new block (what malloc actually gave).
    int64_t Capacity() const {
        return p ? int64_t((malloc_usable_size(Header()) - sizeof(TDynArrayHeader)) / sizeof(T)) : 0;
    }

    // New length; new elements are value-initialised (zero points, empty rows). Throws
    // std::bad_alloc when the block cannot be had, leaving the array as it was.
    void SetLength(int64_t count) {
        if (count <= 0) {
            Release();
            return;
        }
        MakeUnique(count);
        const int64_t old = size();
        if (count > Capacity()) Grow(count);
        for (int64_t i = count; i < old; ++i) p[i].~T();
        for (int64_t i = old; i < count; ++i) new (p + i) T();
        Header()->Count = count;
    }
    // Room for `count` elements without changing the length.
    void Reserve(int64_t count) {
        if (count <= Capacity()) return;
        MakeUnique(count);
        if (count > Capacity()) Grow(count);
    }
    void push_back(T value) {
        const int64_t n = size();
        MakeUnique(n + 1);
        if (n + 1 > Capacity()) Grow(n < 4 ? 4 : n + n / 2 + 1);
        new (p + n) T(std::move(value));
        Header()->Count = n + 1;
    }
    void Clear() { Release(); }

    // An independent copy: elements are copied (rows of a grid stay shared until changed).
    DynArray Copy() const {
        DynArray out;
        if (!p) return out;
        out.Allocate(size());
        for (int64_t i = 0; i < size(); ++i) new (out.p + i) T(p[i]);
        out.Header()->Count = size();
        return out;
    }

private:
    TDynArrayHeader* Header() const {
        return reinterpret_cast<TDynArrayHeader*>(reinterpret_cast<char*>(p) - sizeof(TDynArrayHeader));
    }
    static std::size_t Bytes(int64_t count) {
        if (count < 0 || uint64_t(count) > (SIZE_MAX - sizeof(TDynArrayHeader)) / sizeof(T))
            throw std::bad_alloc();
        return sizeof(TDynArrayHeader) + std::size_t(count) * sizeof(T);
    }
    // A fresh empty block with room for `count` elements, owned by this array alone.
    void Allocate(int64_t count) {
        auto* h = static_cast<TDynArrayHeader*>(std::malloc(Bytes(count)));
        if (!h) throw std::bad_alloc();
        h->Unused = 0;
        h->RefCount = 1;
        h->Count = 0;
        Release();
        p = reinterpret_cast<T*>(h + 1);
    }
    void Grow(int64_t count) {
        void* h = std::realloc(Header(), Bytes(count));
        if (!h) throw std::bad_alloc();
        p = reinterpret_cast<T*>(static_cast<TDynArrayHeader*>(h) + 1);
    }
    // Before a change: a shared or constant block is copied into one of our own.
    void MakeUnique(int64_t room) {
        if (!p) {
            Allocate(room);
            return;
        }
        if (Header()->RefCount == 1) return;
        const int64_t n = size();
        DynArray own;
        own.Allocate(room > n ? room : n);
        for (int64_t i = 0; i < n; ++i) new (own.p + i) T(p[i]);
        own.Header()->Count = n;
        swap(own);
    }
    void AddRef() {
        if (p && Header()->RefCount >= 0) ++Header()->RefCount;
    }
    void Release() {
        if (!p) return;
        TDynArrayHeader* h = Header();
        if (h->RefCount >= 0 && --h->RefCount == 0) {
            for (int64_t i = 0; i < h->Count; ++i) p[i].~T();
            std::free(h);
        }
        p = nullptr;
    }

    T* p = nullptr;
};

// One scan line (points along X) and a set of lines (rows along Y).
using T3DXField = DynArray<T3DPoint>;
using T3DXYField = DynArray<T3DXField>;
static_assert(sizeof(T3DXField) == 8 && sizeof(T3DXYField) == 8,
              "a counted array is one 64-bit address");
static_assert(std::is_standard_layout_v<T3DXField>, "a row reference is a plain address");

// ---------------------------------------------------------------------------------------
// The calls between Sondrel and a plug-in library.
//
// Every plug-in exports the seven functions below under these exact names, with C linkage
// and the platform's C calling convention. None may let an exception out. All are called
// on the host's GUI thread, and the plug-in's windows live in the host's event loop: host
// and plug-in share one process and one Qt.

enum TModuleKind : uint8_t { mkFilter = 0, mkExport = 1 };

// A wide string reference: UTF-16 text in a malloc block that starts with the text's
// length in bytes (32 bits); the reference points at the text, which ends with a 0 code
// unit. A null reference is the empty text. Whoever holds a record frees its strings.
using TWideStr = char16_t*;

// A new wide string with `length` code units of `text`. Returns null (the empty text)
// for an empty text or when no memory can be had: it never throws, so a plug-in can
// call it in an export.
inline TWideStr NewWideStr(const char16_t* text, std::size_t length) noexcept {
    if (!text || length == 0 || length > (UINT32_MAX - 2) / 2) return nullptr;
    const uint32_t bytes = uint32_t(length * 2);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + 2));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    std::memcpy(block + sizeof bytes, text, bytes);
    std::memset(block + sizeof bytes + bytes, 0, 2);
    return reinterpret_cast<TWideStr>(block + sizeof bytes);
}
// Frees a string made by NewWideStr (in any library of the process); null is allowed.
inline void FreeWideStr(TWideStr ref) noexcept {
    if (ref) std::free(reinterpret_cast<char*>(ref) - sizeof(uint32_t));
}
// The number of code units, read from the length prefix.
inline std::size_t WideStrLength(const char16_t* ref) noexcept {
    if (!ref) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(ref) - sizeof bytes, sizeof bytes);
    return bytes / 2;
}

// The module-information record, 29 bytes without gaps; returned by value, so the C
// convention passes it through a hidden first argument (the buffer to fill).
#pragma pack(push, 1)
struct TModuleInfo {
    uint16_t Ver1;         // major version
    uint16_t Ver2;         // minor version
    TWideStr Autor;        // author
    TWideStr NameFilter;   // the name in the host's list and the window caption
    TWideStr Description;  // description
    TModuleKind Kind;
};
#pragma pack(pop)
static_assert(sizeof(TModuleInfo) == 29, "TModuleInfo is 29 packed bytes");
static_assert(offsetof(TModuleInfo, Ver1) == 0 && offsetof(TModuleInfo, Ver2) == 2 &&
                  offsetof(TModuleInfo, Autor) == 4 && offsetof(TModuleInfo, NameFilter) == 12 &&
                  offsetof(TModuleInfo, Description) == 20 && offsetof(TModuleInfo, Kind) == 28,
              "TModuleInfo field offsets");
static_assert(std::is_trivially_copyable_v<TModuleInfo> && std::is_standard_layout_v<TModuleInfo>,
              "TModuleInfo crosses the boundary as plain bytes");

// Packets of ReceiveData (host to plug-in). Data points to:
inline constexpr int32_t pdModelCleared = 0;  // an int32_t, ignored: forget the grid
inline constexpr int32_t pdFirstModel = 1;    // a T3DXYField (the host's WorkLines)
inline constexpr int32_t pdModelChanged = 2;  // a T3DXYField (the host's WorkLines)
inline constexpr int32_t pdWindowState = 3;   // an int32_t: 0 restore and focus, 1 minimise

// Callback codes (plug-in to host). Data points to an int32_t percent with cbProgress and
// is ignored otherwise.
inline constexpr int32_t cbModelChanged = 0;  // WorkLines changed in place: rebuild, resend
inline constexpr int32_t cbUndo = 1;          // NormalizedLines copied over WorkLines
inline constexpr int32_t cbCommit = 2;        // WorkLines copied over NormalizedLines
inline constexpr int32_t cbProgress = 10;     // progress in percent, 0..100
inline constexpr int32_t cbShowAndProcess = 11;
inline constexpr int32_t cbFocus = 12;
inline constexpr int32_t cbShow = 13;

extern "C" {
// The host's procedure that a plug-in may call back.
typedef void (*TCallBackProc)(int32_t TypeD, void* Data);

// The exports, as function types for dlsym's results.
// True while the plug-in's window exists (one byte, 0 or 1).
typedef bool TGetFormStateFn();
// The record for a language (570: Russian, anything else: English); called once after
// loading. The host takes over the record's three strings.
typedef TModuleInfo TGetModuleInfoFn(uint16_t Language);
// Called once, right after GetModuleInfo.
typedef void TInitializeFn();
// Opens the plug-in's window. MainFormHandle is the host main window's QWidget*;
// StyleName the host's current style, null-terminated UTF-16.
typedef void TRunFn(void* MainFormHandle, const char16_t* StyleName);
// Closes and frees the plug-in's window, if any.
typedef void TTerminateFn();
// A packet (see the pd... codes); Data is the address of the packet's variable. A grid
// stays the host's: the plug-in may keep a counted reference, only reads it, and frees
// nothing of it.
typedef void TReceiveDataFn(int32_t TypeD, void* Data);
// The host's callback; given right after Run.
typedef void TSetCallBackFn(TCallBackProc Proc);
}

// The seven exports of one library, each null where the library lacks it.
struct TPluginExports {
    TGetFormStateFn* GetFormState = nullptr;
    TGetModuleInfoFn* GetModuleInfo = nullptr;
    TInitializeFn* Initialize = nullptr;
    TRunFn* Run = nullptr;
    TTerminateFn* Terminate = nullptr;
    TReceiveDataFn* ReceiveData = nullptr;
    TSetCallBackFn* SetCallBack = nullptr;
};

// Looks the exports up by name in this order; `symbol(name)` answers an address or null
// (dlsym on the library's handle).
template <class Lookup>
TPluginExports FindExports(Lookup&& symbol) {
    TPluginExports e;
    e.GetFormState = reinterpret_cast<TGetFormStateFn*>(symbol("GetFormState"));
    e.GetModuleInfo = reinterpret_cast<TGetModuleInfoFn*>(symbol("GetModuleInfo"));
    e.Initialize = reinterpret_cast<TInitializeFn*>(symbol("Initialize"));
    e.Run = reinterpret_cast<TRunFn*>(symbol("Run"));
    e.Terminate = reinterpret_cast<TTerminateFn*>(symbol("Terminate"));
    e.ReceiveData = reinterpret_cast<TReceiveDataFn*>(symbol("ReceiveData"));
    e.SetCallBack = reinterpret_cast<TSetCallBackFn*>(symbol("SetCallBack"));
    return e;
}
