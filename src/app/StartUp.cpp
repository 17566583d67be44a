#include "app/StartUp.h"

#include <cfenv>

void MaskFloatingPointExceptions() {
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
#if defined(__x86_64__) || defined(__i386__)
    // The denormal-operand exception has no <cfenv> name; mask it in MXCSR (bit 8) and
    // in the x87 control word (bit 1) as well.
    unsigned int mxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x1F80u;  // all six exception masks
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    unsigned short x87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(x87));
    x87 |= 0x3Fu;
    __asm__ volatile("fldcw %0" : : "m"(x87));
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}
