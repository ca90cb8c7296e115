// The recorded character set: every character the windows have shown, from which the font
// atlas is built. Main thread only.
#pragma once

#include <set>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace vorbix::ui {

class Glyphs {
public:
    Glyphs();  // the 94 printable ASCII characters but "!", with the rebuilding mark set

    // Adds each character of the text that the set lacks (a bad byte counts as U+FFFD).
    void record(std::string_view text);
    bool rebuilding() const { return mark; }
    void built() { mark = false; }

    // Glyph ranges for the atlas: Dear ImGui's default ranges while the set is the 94 it starts
    // with, then exactly the recorded characters. Never holds U+0000; zero-terminated.
    std::vector<ImWchar> ranges() const;

    const std::set<char32_t> &characters() const { return set; }

private:
    std::set<char32_t> set;
    bool mark = true;
};

// The one set of the window.
Glyphs &glyphs();

}  // namespace vorbix::ui
