#pragma once
// What the store harnesses ask of a store a file opened into: the block summary the
// charts query agrees with a plain scan, the fast decimation with the plain one, and
// the values go out to a .txt file and come back from it unchanged.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "storage/DataStore.h"
#include "storage/Decimation.h"
#include "storage/Extremes.h"
#include "storage/StorageFiles.h"

namespace fuzz {

inline bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

inline void CheckExtremes(const TStoreView& view, int64_t from, int64_t to) {
    if (from >= to) return;
    const TExtremes plain = ScanExtremes(view.Values, from, to);
    const TExtremes fast = view.Summary->Query(view.Values, from, to);
    FUZZ_CHECK(plain.MinIndex == fast.MinIndex && plain.MaxIndex == fast.MaxIndex);
    FUZZ_CHECK(SameNumber(plain.Min, fast.Min) && SameNumber(plain.Max, fast.Max));
}

// Four points make pairs as wide as the whole record, so records above two summary
// blocks take the summary path while staying tiny.
inline void CheckDecimation(const TStoreView& view, int64_t from, int64_t to) {
    std::vector<TChartPoint> plain, fast;
    FillDecimatedPlain(plain, view.Values, view.Length, from, to, 4);
    FillDecimated(fast, view, from, to, 4);
    FUZZ_CHECK(plain.size() == fast.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        FUZZ_CHECK(plain[i].X == fast[i].X && SameNumber(plain[i].Y, fast[i].Y));
}

inline void CheckViews(const TDataStore& store) {
    const TStoreView view = store.View();
    const int64_t n = view.Length;
    if (n == 0) return;
    FUZZ_CHECK(view.Summary != nullptr);
    CheckExtremes(view, 0, n);
    CheckExtremes(view, n / 3, n - n / 5);
    CheckExtremes(view, 1, n);
    CheckDecimation(view, 0, n);
    CheckDecimation(view, n / 4, n);
}

// The store saved in `format`, as bytes.
inline QByteArray Saved(const TDataStore& store, TStorageFormat format) {
    TMemFile file;
    FUZZ_CHECK(SaveDataStore(store.D(), store.StoreCount(), file.Path(), format) ==
               TFileStatus::Ok);
    return file.Bytes();
}

// What the program writes as .txt it opens again, and the values survive: saving the
// reopened store gives the same text.
inline void CheckTextRoundTrip(const TDataStore& store) {
    const QByteArray text = Saved(store, TStorageFormat::Txt);
    TMemFile file(reinterpret_cast<const uint8_t*>(text.constData()), std::size_t(text.size()));
    TDataStore reopened;
    FUZZ_CHECK(OpenDataStore(reopened, file.Path(), TStorageFormat::Txt) == TFileStatus::Ok);
    FUZZ_CHECK(reopened.StoreCount() == store.StoreCount());
    FUZZ_CHECK(Saved(reopened, TStorageFormat::Txt) == text);
}

}  // namespace fuzz
