// The register bank: what a master may write, what it reads back, what it reads at start.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Global.h"
#include "sensor_emulator/SensorBank.h"

using namespace sensorsim;

namespace {

// One Write request. It holds the index into the test's two LinkState objects, the first address,
// the words written to consecutive registers, and the exception Write must return.
struct Step {
    int Link;  // which master: the unlock belongs to one link only
    uint16_t First;
    std::vector<uint16_t> Values;
    ModbusException Expect;
};
// A register value checked once all steps of a case have run.
struct RegisterIs {
    uint16_t Addr;
    uint16_t Value;
};
struct WriteCase {
    const char* Name;
    std::vector<Step> Steps;
    std::vector<RegisterIs> After;
};

// This single clock time goes to every Write, so after 15 := 1 register 7 must equal
// DistanceAt(Now).
constexpr double Now = 2.5;

const std::vector<WriteCase>& WriteCases() {
    // Registers a case leaves alone are compared with these start values, so a refused write is
    // seen to leave its row unchanged.
    const auto init = SensorBank::InitialValues(1);
    // Built once on the first call. For example, register 17 takes 40..3268, so 39 and 3269 are
    // refused. A request 20..22 whose third word is out of range leaves 20 and 21 unwritten too.
    // After 16 := 5, only the next accepted write on that link may write 58..60, and a refused
    // write in between does not use up the unlock.
    static const std::vector<WriteCase> cases = {
        {"read-only rows refuse",
         {{0, 0, {1}, ExIllegalAddress},
          {0, 5, {10}, ExIllegalAddress},
          {0, 71, {0}, ExIllegalAddress}},
         {{0, init[0]}, {5, init[5]}, {71, init[71]}}},
        {"addresses without a row refuse",
         {{0, 28, {1}, ExIllegalAddress},
          {0, 45, {1}, ExIllegalAddress},
          {0, 49, {1}, ExIllegalAddress},
          {0, 73, {1}, ExIllegalAddress},
          {0, 99, {1}, ExIllegalAddress}},
         {{28, 0}, {45, 0}, {49, 0}, {73, 0}, {99, 0}}},
        {"buffers and beyond refuse",
         {{0, 100, {1}, ExIllegalAddress},
          {0, 40099, {1}, ExIllegalAddress},
          {0, 40100, {1}, ExIllegalAddress}},
         {{100, PatternBuffer::PatternWord(100)}, {40099, PatternBuffer::PatternWord(40099)}}},
        {"number rows keep to Min..Max",
         {{0, 21, {100}, ExNone},
          {0, 21, {101}, ExIllegalValue},
          {0, 17, {39}, ExIllegalValue},
          {0, 17, {3268}, ExNone},
          {0, 17, {3269}, ExIllegalValue},
          {0, 42, {0}, ExIllegalValue},
          {0, 42, {255}, ExNone},
          {0, 48, {51}, ExIllegalValue}},
         {{21, 100}, {17, 3268}, {42, 255}, {48, init[48]}}},
        {"byte pairs take any word", {{0, 51, {0xFFFF}, ExNone}}, {{51, 0xFFFF}}},
        {"enumerations take keys of their list, not Min..Max",
         {{0, 44, {514}, ExNone},
          {0, 47, {8}, ExIllegalValue},
          {0, 47, {3}, ExIllegalValue},
          {0, 46, {20}, ExNone},
          {0, 43, {11}, ExIllegalValue},
          {0, 16, {6}, ExIllegalValue}},
         {{44, 514}, {46, 20}, {47, init[47]}, {43, init[43]}}},
        {"bits outside Msk are kept as written",
         {{0, 23, {0x1234}, ExNone}, {0, 23, {0x0005}, ExIllegalValue}},
         {{23, 0x1234}}},
        {"protected rows need 16 := 5 right before",
         {{0, 58, {0x1234}, ExIllegalFunction},
          {0, 16, {5}, ExNone},
          {0, 58, {0x1234}, ExNone},
          {0, 59, {0x5678}, ExIllegalFunction},
          {0, 16, {5}, ExNone},
          {0, 14, {7}, ExNone}},
         {{58, 0x1234}, {59, init[59]}, {14, 7}}},
        {"an accepted write in between locks again",
         {{0, 16, {5}, ExNone}, {0, 21, {50}, ExNone}, {0, 60, {9}, ExIllegalFunction}},
         {{60, init[60]}}},
        {"a refused write in between does not",
         {{0, 16, {5}, ExNone}, {0, 21, {101}, ExIllegalValue}, {0, 60, {9}, ExNone}},
         {{60, 9}}},
        {"the unlock belongs to its link",
         {{0, 16, {5}, ExNone}, {1, 58, {1}, ExIllegalFunction}, {0, 58, {1}, ExNone}},
         {{58, 1}}},
        {"one request after the unlock writes all MAC words",
         {{0, 16, {5}, ExNone}, {0, 58, {0xAABB, 0xCCDD, 0xEEFF}, ExNone}},
         {{58, 0xAABB}, {59, 0xCCDD}, {60, 0xEEFF}}},
        {"a refused register leaves the whole request unwritten",
         {{0, 20, {7, 8, 2000}, ExIllegalValue}, {0, 70, {1, 2, 3}, ExIllegalAddress}},
         {{20, init[20]}, {21, init[21]}, {22, init[22]}, {70, init[70]}}},
        {"16 reads back the operating state, one-shot commands leave it",
         {{0, 16, {1}, ExNone}, {0, 16, {5}, ExNone}, {0, 16, {3}, ExNone}},
         {{16, 1}}},
        {"16 := 2 in time buffering empties the ring and its bookkeeping",
         {{0, 16, {2}, ExNone}},
         {{8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {16, 0}, {100, 0}, {40099, 0}}},
        {"16 := 2 in a scan mode clears the bookkeeping, not the buffers",
         {{0, 25, {2}, ExNone}, {0, 16, {2}, ExNone}},
         {{8, 0},
          {9, 0},
          {10, 0},
          {11, 0},
          {12, 0},
          {16, 0},
          {20100, PatternBuffer::PatternWord(20100)}}},
        {"16 := 4 restores the writable rows",
         {{0, 21, {10}, ExNone}, {0, 43, {2}, ExNone}, {0, 16, {1}, ExNone}, {0, 16, {4}, ExNone}},
         {{21, init[21]}, {43, init[43]}, {16, 0}, {0, init[0]}}},
        {"15 := 1 latches the distance",
         {{0, 15, {1}, ExNone}},
         {{15, 1}, {7, SensorBank::DistanceAt(Now)}}},
    };
    return cases;
}

// Each case gets a fresh bank and two fresh links, so no unlock or written value carries over;
// SCOPED_TRACE tags failures with the case name.
TEST(EmulatorBank, WriteRules) {
    for (const WriteCase& c : WriteCases()) {
        SCOPED_TRACE(c.Name);
        SensorBank bank;
        LinkState links[2];
        // Steps must run in order, because whether a protected write succeeds depends on the step
        // before it.
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            const Step& s = c.Steps[i];
            EXPECT_EQ(bank.Write(links[s.Link], s.First, s.Values.data(),
                                 static_cast<uint32_t>(s.Values.size()), Now),
                      s.Expect)
                << "step " << i << ": register " << s.First;
        }
        for (const RegisterIs& r : c.After)
            EXPECT_EQ(bank.Value(r.Addr), r.Value) << "register " << r.Addr;
    }
}

TEST(EmulatorBank, StartValuesFitTheRegisterMap) {
    // The constructor argument becomes register 42, checked below.
    const SensorBank bank(17);
    const RegisterRules& rules = RegisterRules::Default();
    int rows = 0;
    // Rows with a known rule must hold a value their rule accepts; every other configuration
    // address must read 0. The 70 known rows match the 70 rows of menu 0.
    for (uint16_t a = 0; a < ConfigRegisterCount; ++a) {
        if (rules.Rule(a).Known) {
            ++rows;
            EXPECT_TRUE(rules.ValueFits(a, bank.Value(a)))
                << "register " << a << " = " << bank.Value(a);
        } else {
            EXPECT_EQ(bank.Value(a), 0) << "register " << a;
        }
    }
    EXPECT_EQ(rows, 70);
    // The gap between the configuration registers and the first buffer reads as zeros.
    for (uint16_t a = ConfigRegisterCount; a < Buffer1First; ++a) EXPECT_EQ(bank.Value(a), 0);
    EXPECT_EQ(bank.Value(RegDeviceId) & 0xFF, 4);  // "RZ2-"
    EXPECT_EQ(bank.Value(42), 17);                 // the slave address it answers at
    EXPECT_GT(bank.Value(RegRange), 0);
}

TEST(EmulatorBank, DistanceStaysInRangeAndMoves) {
    SensorBank bank;
    std::set<uint16_t> seen;
    // Advance takes absolute seconds: 7 ms steps from 0 to 20 s make 2858 samples. Each must stay
    // within 0..32767, and over 1000 of them must differ.
    for (int ms = 0; ms <= 20000; ms += 7) {
        bank.Advance(ms / 1000.0);
        const uint16_t d = bank.Value(RegDistance);
        ASSERT_LE(d, 32767);
        seen.insert(d);
    }
    EXPECT_GT(seen.size(), 1000u);
}

TEST(EmulatorBank, BufferWordsAreDistinctAndReadInPieces) {
    SensorBank bank;
    std::vector<uint16_t> all(RegisterCount);
    // Reads come in pieces of at most 125 registers, and the last piece is shortened to what is
    // left of RegisterCount.
    for (uint32_t first = 0; first < RegisterCount; first += 125)
        ASSERT_EQ(bank.Read(first, std::min<uint32_t>(125, RegisterCount - first), &all[first]),
                  ExNone);
    std::set<uint16_t> words;
    // Addresses 100..40099 are 40000 buffer words; each equals PatternWord of its address, and all
    // of them differ.
    for (uint32_t a = Buffer1First; a <= LastBufferRegister; ++a) {
        ASSERT_EQ(all[a], PatternBuffer::PatternWord(a));
        words.insert(all[a]);
    }
    EXPECT_EQ(words.size(), 40000u);
    uint16_t word = 0;
    EXPECT_EQ(bank.Read(40099, 1, &word), ExNone);
    // 40099 is the last readable register, so a two-word read starting there runs past the end and
    // is refused as a whole.
    EXPECT_EQ(bank.Read(40099, 2, &word), ExIllegalAddress);
    EXPECT_EQ(bank.Read(40100, 1, &word), ExIllegalAddress);
}

}  // namespace
