// The data store's .txt reader: one value a line ("-12,30000", "NAN", "INF"), CR LF or
// LF. A file either opens whole, one value per line, or fails with the store left empty;
// what opened serves the charts and goes out and back through .txt unchanged.

#include <algorithm>

#include "FuzzSupport.h"
#include "StoreChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TMemFile file(data, size);
    TDataStore store;
    const TFileStatus status = OpenDataStore(store, file.Path(), TStorageFormat::Txt);
    if (status != TFileStatus::Ok) {
        FUZZ_CHECK(status == TFileStatus::BadText);
        FUZZ_CHECK(store.StoreCount() == 0);
        return 0;
    }
    // Lines: the newlines, plus a last line without one.
    const auto* end = data + size;
    const int64_t lines = std::count(data, end, '\n') + (size > 0 && end[-1] != '\n' ? 1 : 0);
    FUZZ_CHECK(store.StoreCount() == lines);
    CheckViews(store);
    CheckTextRoundTrip(store);
    return 0;
}
