// The window's look: the dark theme and the font atlas built from the found fonts and the
// recorded characters. Dear ImGui only; the renderer's texture is the window's business.
#pragma once

#include <vector>

#include <imgui.h>

#include "app/fontlookup.h"
#include "ui/glyphs.h"

namespace vorbix {

// Clears the atlas and adds the fonts at 16 px times the content scale, the later ones merged,
// limited to the glyph ranges of the recorded set; Dear ImGui's built-in font when none loads.
// Builds the RGBA texture data and clears the rebuilding mark.
void buildatlas(ImFontAtlas &atlas, const std::vector<Fontfile> &fonts, ui::Glyphs &glyphs, float scale);

// The dark theme, sized by the content scale.
void settheme(ImGuiStyle &style, float scale);

}  // namespace vorbix
