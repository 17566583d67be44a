// The data store's .bin reader: every byte string is a .bin file (whole little-endian
// floats, 1 to 3 trailing bytes ignored), so every input must open, hold exactly its
// floats, save back to the same bytes and serve the charts.

#include "FuzzSupport.h"
#include "StoreChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TMemFile file(data, size);
    TDataStore store;
    FUZZ_CHECK(OpenDataStore(store, file.Path(), TStorageFormat::Bin) == TFileStatus::Ok);
    const std::size_t whole = size / 4 * 4;
    FUZZ_CHECK(std::size_t(store.StoreCount()) == size / 4);
    const QByteArray saved = Saved(store, TStorageFormat::Bin);
    FUZZ_CHECK(saved == QByteArray(reinterpret_cast<const char*>(data), qsizetype(whole)));
    CheckViews(store);
    CheckTextRoundTrip(store);
    return 0;
}
