// The window's font atlas, built anew from the recorded characters at the start of a frame. Each
// build goes into a spare atlas, which takes the shown one's place only when its texture fits the
// renderer, so the window never loses the atlas it draws with. Main thread, outside a frame.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

struct ImFontAtlas;
struct ImGuiIO;
// As Dear ImGui 1.86 declares them without IMGUI_USE_WCHAR32; a mismatch fails to compile where both meet.
typedef unsigned short ImWchar16;
typedef ImWchar16 ImWchar;

namespace vorbix::ui {

class Glyphs;

// Builds an atlas's RGBA texture data from zero-terminated glyph ranges at a content scale; false when
// no texture of at most maxtexture pixels a side holds them. The ranges live as long as the atlas.
using Atlasbuild = std::function<bool(ImFontAtlas &, const ImWchar *ranges, float scale, int maxtexture)>;

class Fontatlas {
public:
    // upload hands io.Fonts' texture data to the renderer in place of the previous texture.
    Fontatlas(Atlasbuild build, std::function<void()> upload, int maxtexture);
    ~Fontatlas();
    Fontatlas(const Fontatlas &) = delete;
    Fontatlas &operator=(const Fontatlas &) = delete;

    // Builds from the set and clears its mark. A build that fits replaces io.Fonts and is uploaded, and
    // its pixels are freed on this side; one that does not leaves io.Fonts as it was, and its
    // characters show as the fallback glyph. The very first build is shown whatever its size: a
    // window needs an atlas, and a few hundred glyphs fit any renderer.
    void rebuild(ImGuiIO &io, Glyphs &glyphs, float scale);

private:
    void giveback(std::size_t freed);
    void trim();

    Atlasbuild build;
    std::function<void()> upload;
    int maxtexture;
    ImFontAtlas *spare = nullptr;
    std::vector<ImWchar> shownranges, spareranges;
    bool shown = false;
    // The set only grows, so one that did not fit never will at this scale: no more builds until the
    // scale changes, each of which would freeze the window for a second.
    float outgrownscale = 0;
    std::size_t freedsincetrim = 0;
};

}  // namespace vorbix::ui
