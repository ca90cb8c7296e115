// What a label shows of a text (utf8::display: up to the first NUL, each bad byte as U+FFFD), kept
// from one text to the next and redone only from where the text changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorbix::ui {

class Displaycopy {
public:
    struct Change {
        std::size_t same;    // first bytes of the copy as they were before the update
        std::size_t stable;  // first bytes of the copy that stay while the text only grows at its end
    };

    // Brings the copy up to date with text.
    Change update(std::string_view text);
    const std::string &shown() const { return copy; }

private:
    std::string source;
    std::string copy;
    std::vector<std::size_t> bad;         // offsets in the source of the bytes shown as U+FFFD, in order
    std::size_t nul = std::string::npos;  // of the first NUL in the source
    std::size_t stable = 0;

    std::size_t shownat(std::size_t offset) const;
};

}  // namespace vorbix::ui
