/*
 * Backs TPageArrayBase with anonymous private mappings whose length is rounded up to whole pages,
 * while bytes keeps the size asked for. Allocate releases first, ShrinkTo unmaps only whole pages
 * past the new end, and Release unmaps whatever is mapped.
 */
#include "storage/PageArray.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize() {
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t RoundUpToPages(std::size_t bytes) {
    const std::size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

bool TPageArrayBase::Allocate(std::size_t newBytes, TFill fill) {
    Release();
    if (newBytes == 0) return true;
    // Refuses sizes whose rounding up to a page would overflow size_t.
    if (newBytes > SIZE_MAX - PageSize()) return false;
    const std::size_t length = RoundUpToPages(newBytes);
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Purely advisory: a refusal changes nothing.
    if (fill == TFill::Steady)
        madvise(p, length, MADV_NOHUGEPAGE);
    else if (length >= (std::size_t(8) << 20))
        madvise(p, length, MADV_HUGEPAGE);
#endif
    base = p;
    bytes = newBytes;
    mapped = length;
    return true;
}

void TPageArrayBase::ShrinkTo(std::size_t newBytes) {
    if (newBytes >= bytes) return;
    if (newBytes == 0) {
        Release();
        return;
    }
    // With 4096-byte pages, shrinking 10000 bytes mapped as 12288 down to 5000 keeps 8192 and
    // unmaps the last page.
    const std::size_t keep = RoundUpToPages(newBytes);
    if (keep < mapped) munmap(static_cast<char*>(base) + keep, mapped - keep);
    mapped = keep;
    bytes = newBytes;
}

void TPageArrayBase::Release() {
    if (base) munmap(base, mapped);
    base = nullptr;
    bytes = 0;
    mapped = 0;
}
