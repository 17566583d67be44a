// StrToFloatSafe, the parser of every number the user types, against a reference
// written here from its rule: an optional "-", ASCII digits, and at most one "," or "."
// with digits on both sides; the value is the decimal correctly rounded (too large: an
// infinity; below the normal range: that value or zero).

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/Global.h"

namespace {

// The text in C syntax ("-12.5") when it follows the rule, empty otherwise.
std::string Reference(const QString& text) {
    std::string out;
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'-') {
        out += '-';
        ++i;
    }
    auto digits = [&] {
        const std::size_t before = out.size();
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            out += char(text[i++].unicode());
        return out.size() > before;
    };
    if (!digits()) return {};
    if (i < text.size() && (text[i] == u',' || text[i] == u'.')) {
        out += '.';
        ++i;
        if (!digits()) return {};
    }
    return i == text.size() ? out : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    TInput in(data, size);
    const bool utf16 = in.Byte() & 1;
    const QString text = TInput::Text(in.Rest(), utf16);
    bool failed = false;
    const double value = StrToFloatSafe(text, failed);
    const std::string c = Reference(text);
    FUZZ_CHECK(failed == c.empty());
    if (failed) {
        FUZZ_CHECK(value == 0);
        return 0;
    }
    // The harness never sets a locale, so strtod reads "." as the C locale does.
    errno = 0;
    const double expected = std::strtod(c.c_str(), nullptr);
    if (std::fpclassify(expected) == FP_SUBNORMAL || (expected == 0 && errno == ERANGE))
        FUZZ_CHECK(value == expected || value == 0);
    else
        FUZZ_CHECK(value == expected);
    FUZZ_CHECK(std::signbit(value) == (c[0] == '-'));
    return 0;
}
