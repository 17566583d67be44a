// The counted array and the wide strings as they cross into a plug-in: their memory
// form read byte by byte, their sharing, growth and failure.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "plugins/PluginTypes.h"

namespace {

template <class T>
T ReadAt(const void* base, std::ptrdiff_t offset) {
    T v;
    std::memcpy(&v, static_cast<const char*>(base) + offset, sizeof v);
    return v;
}

struct HeaderBytes {
    uint32_t Unused;
    int32_t RefCount;
    int64_t Count;
};
template <class T>
HeaderBytes HeaderOf(const DynArray<T>& a) {
    const void* p = a.data();
    return {ReadAt<uint32_t>(p, -16), ReadAt<int32_t>(p, -12), ReadAt<int64_t>(p, -8)};
}

// The variable itself is the address of element 0.
template <class T>
const void* AddressIn(const DynArray<T>& a) {
    return ReadAt<const void*>(&a, 0);
}

T3DXField Line(std::initializer_list<float> zs) {
    T3DXField line;
    float x = 0;
    for (float z : zs) line.push_back({x++, 0.0f, z});
    return line;
}

TEST(PluginDynArray, MemoryFormIsTheAddressOfElementZeroAfterA16ByteHeader) {
    T3DXYField empty;
    EXPECT_EQ(AddressIn(empty), nullptr);

    T3DXYField grid(2);
    grid[0] = Line({1, 2, 3});
    grid[1] = Line({4, 5, 6});

    ASSERT_EQ(AddressIn(grid), grid.data());
    const HeaderBytes h = HeaderOf(grid);
    EXPECT_EQ(h.Unused, 0u);
    EXPECT_EQ(h.RefCount, 1);
    EXPECT_EQ(h.Count, 2);

    // A grid's elements are 8-byte row addresses; a row's are 12-byte points.
    for (int r = 0; r < 2; ++r) {
        const void* row = ReadAt<const void*>(grid.data(), 8 * r);
        ASSERT_EQ(row, grid[r].data());
        EXPECT_EQ(ReadAt<int64_t>(row, -8), 3);
        EXPECT_EQ(ReadAt<int32_t>(row, -12), 1);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(ReadAt<float>(row, 12 * j), float(j));
            EXPECT_EQ(ReadAt<float>(row, 12 * j + 8), float(3 * r + j + 1));
        }
    }
}

TEST(PluginDynArray, CopiesShareTheBlockUnderTheReferenceCount) {
    T3DXField a = Line({1, 2});
    {
        T3DXField b = a;
        EXPECT_EQ(b.data(), a.data());
        EXPECT_EQ(HeaderOf(a).RefCount, 2);
        T3DXField c;
        c = b;
        EXPECT_EQ(HeaderOf(a).RefCount, 3);
        T3DXField moved = std::move(c);
        EXPECT_EQ(HeaderOf(a).RefCount, 3);
        moved = moved;
        EXPECT_EQ(HeaderOf(a).RefCount, 3);
    }
    EXPECT_EQ(HeaderOf(a).RefCount, 1);

    // A change through SetLength or push_back makes the block unique first.
    T3DXField b = a;
    b.push_back({9, 9, 9});
    EXPECT_NE(b.data(), a.data());
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(HeaderOf(a).RefCount, 1);
    EXPECT_EQ(b[1][2], 2.0f);
}

TEST(PluginDynArray, AConstantArrayIsNeitherCountedNorFreed) {
    // A block marked constant (-1), as another runtime may hand one over; freed here at
    // the end, so a release by the array would show as a double free.
    auto* block = static_cast<unsigned char*>(std::malloc(16 + 2 * sizeof(T3DPoint)));
    const HeaderBytes h{0, -1, 2};
    std::memcpy(block, &h, sizeof h);
    const T3DPoint points[2] = {{1, 2, 3}, {4, 5, 6}};
    std::memcpy(block + 16, points, sizeof points);
    {
        T3DXField constant;
        void* element0 = block + 16;
        std::memcpy(static_cast<void*>(&constant), &element0, sizeof element0);
        T3DXField copy = constant;
        EXPECT_EQ(copy.data(), constant.data());
        EXPECT_EQ(HeaderOf(constant).RefCount, -1);
        copy.SetLength(3);  // gets a block of its own
        EXPECT_NE(copy.data(), constant.data());
        EXPECT_EQ(copy[1][2], 6.0f);
        EXPECT_EQ(HeaderOf(copy).RefCount, 1);
    }
    EXPECT_EQ(ReadAt<int32_t>(block, 4), -1);
    std::free(block);
}

TEST(PluginDynArray, GrowthKeepsTheElementsAndZeroesNewOnes) {
    T3DXField line;
    for (int i = 0; i < 1000; ++i) line.push_back({float(i), 0, 0});
    ASSERT_EQ(line.size(), 1000);
    EXPECT_EQ(HeaderOf(line).Count, 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(line[i][0], float(i));

    line.SetLength(1500);
    EXPECT_EQ(line[999][0], 999.0f);
    EXPECT_EQ(line[1499], (T3DPoint{0, 0, 0}));
    line.SetLength(10);
    EXPECT_EQ(HeaderOf(line).Count, 10);
    line.SetLength(0);
    EXPECT_EQ(AddressIn(line), nullptr);

    // New rows of a grid are empty arrays, that is null addresses.
    T3DXYField grid;
    grid.SetLength(3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(ReadAt<const void*>(grid.data(), 8 * r), nullptr);
}

TEST(PluginDynArray, CopyIsIndependentOfTheOriginal) {
    T3DXYField grid(2);
    grid[0] = Line({1, 2});
    grid[1] = Line({3, 4});
    T3DXYField copy = grid.Copy();
    EXPECT_NE(copy.data(), grid.data());
    EXPECT_EQ(HeaderOf(grid).RefCount, 1);
    EXPECT_EQ(HeaderOf(copy).RefCount, 1);

    copy[0].push_back({7, 7, 7});  // the row is made unique before it changes
    copy.SetLength(1);
    EXPECT_EQ(grid.size(), 2);
    EXPECT_EQ(grid[0].size(), 2);
    EXPECT_EQ(grid[1][1][2], 4.0f);
}

TEST(PluginDynArray, AnImpossibleLengthThrowsAndLeavesTheArrayAsItWas) {
    struct Case {
        const char* Name;
        int64_t Length;
        bool Shared;
    };
    const Case cases[] = {
        {"byte count overflows, own block", std::numeric_limits<int64_t>::max(), false},
        {"byte count overflows, shared block", std::numeric_limits<int64_t>::max(), true},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // More than any address space; a sanitizer's allocator would abort instead.
        {"no memory, own block", int64_t(1) << 50, false},
        {"no memory, shared block", int64_t(1) << 50, true},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        T3DXField line = Line({1, 2, 3});
        T3DXField other;
        if (c.Shared) other = line;
        const T3DPoint* before = line.data();
        EXPECT_THROW(line.SetLength(c.Length), std::bad_alloc);
        EXPECT_THROW(line.Reserve(c.Length), std::bad_alloc);
        EXPECT_EQ(line.data(), before);
        EXPECT_EQ(line.size(), 3);
        EXPECT_EQ(line[2][2], 3.0f);
        EXPECT_EQ(HeaderOf(line).RefCount, c.Shared ? 2 : 1);
    }
}

TEST(PluginWideStr, TextFollowsItsByteLengthAndEndsWithAZeroUnit) {
    const std::u16string text = u"Топмира";
    TWideStr ref = NewWideStr(text.data(), text.size());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ReadAt<uint32_t>(ref, -4), 2 * text.size());
    EXPECT_EQ(std::memcmp(ref, text.data(), 2 * text.size()), 0);
    EXPECT_EQ(ref[text.size()], u'\0');
    EXPECT_EQ(WideStrLength(ref), text.size());
    FreeWideStr(ref);

    // The empty text is the null reference, both ways.
    EXPECT_EQ(NewWideStr(u"", 0), nullptr);
    EXPECT_EQ(NewWideStr(nullptr, 5), nullptr);
    EXPECT_EQ(WideStrLength(nullptr), 0u);
    FreeWideStr(nullptr);
    // A length whose byte count does not fit the prefix is refused, not cut.
    EXPECT_EQ(NewWideStr(text.data(), std::size_t(UINT32_MAX)), nullptr);
}

}  // namespace
