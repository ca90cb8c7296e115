// The window's font atlas: building into a spare, putting it in place when it fits, and handing the
// memory of what the renderer no longer needs back to the system.
#include "ui/fontatlas.h"

#include <utility>

#include <imgui.h>

#include "ui/glyphs.h"

#if VORBIX_HAVE_MALLOC_TRIM
#include <malloc.h>
#endif

namespace vorbix::ui {

namespace {

// Rebuilds free buffers of megabytes that glibc keeps resident, rebuild after rebuild, unless the heap is
// trimmed. A trim costs the next rebuild the page faults of taking them back, so up to this much of
// what rebuilds freed stays for reuse.
constexpr std::size_t keptfree = std::size_t(64) << 20;
// What a rebuild frees per pixel of its atlas: the alpha and RGBA pixels on this side, and about as
// large a texture of the renderer's, the one it replaces.
constexpr std::size_t freedperpixel = 1 + 4 + 4;

}  // namespace

void Fontatlas::giveback(std::size_t freed)
{
    freedsincetrim += freed;
    if (freedsincetrim > keptfree)
        trim();
}

void Fontatlas::trim()
{
    freedsincetrim = 0;
#if VORBIX_HAVE_MALLOC_TRIM
    malloc_trim(0);
#endif
}

Fontatlas::Fontatlas(Atlasbuild build, std::function<void()> upload, int maxtexture)
    : build(std::move(build)), upload(std::move(upload)), maxtexture(maxtexture)
{}

Fontatlas::~Fontatlas() { IM_DELETE(spare); }

void Fontatlas::rebuild(ImGuiIO &io, Glyphs &glyphs, float scale)
{
    if (shown && scale == outgrownscale) {
        glyphs.built();
        return;
    }
    if (!spare)
        spare = IM_NEW(ImFontAtlas)();
    spareranges = glyphs.ranges();
    bool fits = build(*spare, spareranges.data(), scale, maxtexture);
    glyphs.built();
    const std::size_t pixels = std::size_t(spare->TexWidth) * std::size_t(spare->TexHeight);
    if (!fits && shown) {
        outgrownscale = scale;
        spare->ClearTexData();
        trim();
        return;
    }
    // The context deletes whichever atlas io.Fonts holds when it ends, and this the other.
    std::swap(io.Fonts, spare);
    std::swap(shownranges, spareranges);
    shown = true;
    upload();
    io.Fonts->ClearTexData();
    giveback(pixels * freedperpixel);
}

}  // namespace vorbix::ui
