// The window's look: the dark theme and the font atlas built from the found fonts and the glyph
// ranges of the recorded characters. Dear ImGui only; the renderer's texture is the window's business.
#pragma once

#include <vector>

#include "app/fontlookup.h"

struct ImFontAtlas;
struct ImGuiStyle;
// As Dear ImGui 1.86 declares them without IMGUI_USE_WCHAR32; a mismatch fails to compile where both meet.
typedef unsigned short ImWchar16;
typedef ImWchar16 ImWchar;

namespace vorbix {

// Builds the atlas's RGBA texture data from the fonts at 16 px times the content scale, the later ones
// merged, limited to the glyph ranges (zero-terminated); Dear ImGui's built-in font when the list is
// empty. A texture wider or taller than maxtexture is built again with less oversampling; false when
// even the least does not fit, with no texture data left.
// The first build of an atlas adds the fonts, whose bytes the atlas copies and keeps, and later builds
// reuse them, so one atlas serves one font list. Dear ImGui reads the ranges again at every build of
// the atlas: they live until the next one.
bool buildatlas(ImFontAtlas &atlas, const std::vector<Fontfile> &fonts, const ImWchar *ranges, float scale,
                int maxtexture);

// The dark theme, sized by the content scale.
void settheme(ImGuiStyle &style, float scale);

}  // namespace vorbix
