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

// A rebuild frees buffers of megabytes that glibc would keep in the heap, rebuild after rebuild.
void givebackmemory()
{
#if VORBIX_HAVE_MALLOC_TRIM
    malloc_trim(0);
#endif
}

}  // namespace

Fontatlas::Fontatlas(Atlasbuild build, std::function<void()> upload, int maxtexture)
    : build(std::move(build)), upload(std::move(upload)), maxtexture(maxtexture)
{
}

Fontatlas::~Fontatlas()
{
    IM_DELETE(spare);
}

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
    if (!fits && shown) {
        outgrownscale = scale;
        spare->ClearTexData();
        givebackmemory();
        return;
    }
    // The context deletes whichever atlas io.Fonts holds when it ends, and this the other.
    std::swap(io.Fonts, spare);
    std::swap(shownranges, spareranges);
    shown = true;
    upload();
    io.Fonts->ClearTexData();
    givebackmemory();
}

}  // namespace vorbix::ui
