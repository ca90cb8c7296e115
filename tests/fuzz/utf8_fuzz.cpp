// Fuzz target: the UTF-8 walk over arbitrary bytes, checked against a separate validator.
#include "text/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vorbix;

namespace {

// Walks arbitrary bytes and aborts on the first broken rule. The walk's callback checks each slice
// and builds up the expected re-encoding, display text, step count and last length; afterwards the
// other text functions are compared with these totals and with the separate validator.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Well-formed UTF-8 by the table of allowed byte ranges (Unicode 15, table 3-7), written apart
// from the walk so that the two cannot share a fault.
bool valid(std::string_view text)
{
    struct Range {
        unsigned char low, high;
    };
    struct Form {
        Range lead, second;
        int continuations;
    };
    // Lead ranges do not overlap, so at most one row matches; 0x80 to 0xC1 and 0xF5 to 0xFF match
    // none. The narrower second ranges shut out overlong forms (E0 80), surrogates (ED A0) and
    // code points above U+10FFFF (F4 90).
    static constexpr Form forms[] = {
        {{0xC2, 0xDF}, {0x80, 0xBF}, 1}, {{0xE0, 0xE0}, {0xA0, 0xBF}, 2}, {{0xE1, 0xEC}, {0x80, 0xBF}, 2},
        {{0xED, 0xED}, {0x80, 0x9F}, 2}, {{0xEE, 0xEF}, {0x80, 0xBF}, 2}, {{0xF0, 0xF0}, {0x90, 0xBF}, 3},
        {{0xF1, 0xF3}, {0x80, 0xBF}, 3}, {{0xF4, 0xF4}, {0x80, 0x8F}, 3},
    };
    auto in = [](unsigned char c, Range r) { return c >= r.low && c <= r.high; };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const Form *form = nullptr;
        for (const Form &f : forms)
            if (in(lead, f.lead))
                form = &f;
        // The lead needs room too: E2 82 at the end leaves 2 bytes for 2 continuations, so it is
        // refused before any read past the end.
        if (!form || text.size() - i <= static_cast<std::size_t>(form->continuations))
            return false;
        if (!in(static_cast<unsigned char>(text[i + 1]), form->second))
            return false;
        for (int k = 2; k <= form->continuations; ++k)
            if (!in(static_cast<unsigned char>(text[i + k]), {0x80, 0xBF}))
                return false;
        i += 1 + form->continuations;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    std::string reencoded;
    std::string shown;
    bool nulseen = false;
    std::size_t steps = 0;
    std::size_t taken = 0;
    std::size_t lastlength = 0;
    utf8::walk(text, [&](char32_t codepoint, std::string_view bytes) {
        check(bytes.data() == text.data() + taken);  // slices follow one another with no gap
        check(bytes.size() >= 1 && bytes.size() <= 4);
        const std::string form = utf8::encode(codepoint);
        // A real U+FFFD arrives as the three bytes EF BF BD and takes the other branch; a single
        // byte may be replaced only if it is not ASCII.
        if (bytes.size() == 1 && codepoint == utf8::replacement)
            check(static_cast<unsigned char>(bytes[0]) >= 0x80);
        else
            check(form == bytes);  // a valid character is taken exactly as its shortest form
        reencoded += form;
        // Set before the append, so the NUL itself stays out of shown.
        nulseen = nulseen || codepoint == 0;
        if (!nulseen)
            shown += form;
        taken += bytes.size();
        lastlength = form.size();
        ++steps;
    });
    check(taken == text.size());
    check(utf8::count(text) == steps);
    check(valid(reencoded));
    // A replaced byte grows to three, so only text with no bad byte comes back unchanged.
    check(valid(text) == (reencoded == text));
    check(utf8::count(reencoded) == steps);
    check(utf8::lastlength(reencoded) == lastlength);
    check(utf8::display(text) == shown);
    check(valid(shown));
    return 0;
}
