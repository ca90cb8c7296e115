// The display copy of a label's text, redone from the last character that a change can reach.
#include "ui/displaycopy.h"

#include <algorithm>
#include <cstring>

#include "text/utf8.h"

namespace vorbix::ui {

namespace {

constexpr std::string_view replacementform = "\xEF\xBF\xBD";
// A character takes at most this many bytes, so the walk decides each one within them.
constexpr std::size_t longest = 4;

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t sharedprefix(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (std::memcmp(a.data(), b.data(), n) == 0)
        return n;
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

// The last character start at or before limit whose walk the bytes from limit on cannot change.
// Every byte that is not a continuation byte starts a character of the walk: a valid sequence holds
// continuation bytes only after its first.
std::size_t restart(std::string_view text, std::size_t limit)
{
    if (limit < longest)
        return 0;
    std::size_t p = limit - longest;
    while (p > 0 && continuation(text[p]))
        --p;
    return p;
}

}  // namespace

// Valid characters show as they stand and every bad byte as the three bytes of U+FFFD.
std::size_t Displaycopy::shownat(std::size_t offset) const
{
    const auto before = static_cast<std::size_t>(std::lower_bound(bad.begin(), bad.end(), offset) - bad.begin());
    return offset + before * (replacementform.size() - 1);
}

Displaycopy::Change Displaycopy::update(std::string_view text)
{
    const std::size_t common = sharedprefix(source, text);
    if (common == source.size() && common == text.size())
        return {copy.size(), stable};
    source.resize(common);
    source.append(text.substr(common));
    // Nothing after the first NUL is shown.
    if (nul < common)
        return {copy.size(), stable = copy.size()};
    nul = std::string::npos;

    const std::size_t from = restart(text, common);
    const std::size_t same = shownat(from);
    copy.resize(same);
    bad.erase(std::lower_bound(bad.begin(), bad.end(), from), bad.end());
    std::size_t pos = from;
    while (pos < text.size()) {
        if (text[pos] == '\0') {
            nul = pos;
            break;
        }
        const utf8::Step step = utf8::next(text, pos);
        if (step.length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) {
            bad.push_back(pos);
            copy += replacementform;
        } else {
            copy.append(text.substr(pos, step.length));
        }
        pos += step.length;
    }
    stable = nul != std::string::npos ? copy.size() : shownat(restart(text, text.size()));
    return {same, stable};
}

}  // namespace vorbix::ui
