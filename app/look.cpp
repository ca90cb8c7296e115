// The window's look: the font atlas built from the found fonts and the glyph ranges of the recorded
// characters, and the dark theme.
#include "app/look.h"

#include <iterator>
#include <span>

#include <imgui.h>

namespace vorbix {

namespace {

constexpr float fontsize = 16;  // pixels at a content scale of 1
constexpr float rasterizermultiply = 1.5f;

struct Oversampling {
    int h, v;
};
// The look's 2 x 2 first; then Dear ImGui's default 2 x 1 and none, each about half the texture of
// the one before, for a set of characters too large for the renderer at the look's quality.
constexpr Oversampling oversamplings[] = {{2, 2}, {2, 1}, {1, 1}};

void addfonts(ImFontAtlas &atlas, const std::vector<Fontfile> &fonts, float scale)
{
    // Every font in the list was checked to load, so the first one is the base font.
    for (const Fontfile &font : fonts) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // it copies them: the font list keeps and frees its own
        config.RasterizerMultiply = rasterizermultiply;
        config.MergeMode = &font != &fonts.front();  // supplies only the glyphs the fonts before it lack
        // Only read, though the interface wants them writable.
        void *data = const_cast<unsigned char *>(font.data.data());
        atlas.AddFontFromMemoryTTF(data, static_cast<int>(font.data.size()), fontsize * scale, &config);
    }
    if (fonts.empty())
        atlas.AddFontDefault();  // at its own size and ranges, whatever the scale
}

// Settings for the next build of an atlas that already holds its fonts, as Dear ImGui 1.86 allows: Build
// reads the fonts' settings again and clears each base font's glyphs. The characters Dear ImGui picks
// at a font's first build are reset so that they are picked again from the new glyphs, as in a new atlas.
void configure(ImFontAtlas &atlas, const ImWchar *ranges, float size, Oversampling oversampling)
{
    for (ImFontConfig &config : atlas.ConfigData) {
        config.GlyphRanges = ranges;
        config.SizePixels = size;
        config.OversampleH = oversampling.h;
        config.OversampleV = oversampling.v;
    }
    for (ImFont *font : atlas.Fonts)
        font->FallbackChar = font->EllipsisChar = font->DotChar = static_cast<ImWchar>(-1);
}

}  // namespace

bool buildatlas(ImFontAtlas &atlas, const std::vector<Fontfile> &fonts, const ImWchar *ranges, float scale,
                int maxtexture)
{
    if (atlas.ConfigData.empty())
        addfonts(atlas, fonts, scale);
    // The built-in font keeps its own size, ranges and oversampling: one build.
    std::span<const Oversampling> tries(oversamplings);
    if (fonts.empty())
        tries = tries.first(1);
    for (const Oversampling &oversampling : tries) {
        if (!fonts.empty())
            configure(atlas, ranges, fontsize * scale, oversampling);
        // Only the alpha texture so far: one too large never gets its four times larger copy.
        atlas.Build();
        if (atlas.TexWidth <= maxtexture && atlas.TexHeight <= maxtexture) {
            unsigned char *pixels = nullptr;
            int width = 0, height = 0;
            atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
            return true;
        }
    }
    atlas.ClearTexData();
    return false;
}

namespace {

constexpr float windowrounding = 2, framerounding = 4, grabrounding = 4, frameborder = 1;

struct Colour {
    ImGuiCol_ index;
    float red, green, blue, alpha;
};

// The colours the windows show, then dark ones of our own for everything the windows never draw.
constexpr Colour palette[] = {
    {ImGuiCol_Text, 0.95f, 0.96f, 0.98f, 1.0f},
    {ImGuiCol_WindowBg, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_Border, 0.08f, 0.10f, 0.12f, 1.0f},
    {ImGuiCol_BorderShadow, 0.0f, 0.0f, 0.0f, 0.0f},
    // The field's background stays the same whether it is hovered, edited or neither.
    {ImGuiCol_FrameBg, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_FrameBgHovered, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_FrameBgActive, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_Button, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_ButtonHovered, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_ButtonActive, 0.06f, 0.53f, 0.98f, 1.0f},
    {ImGuiCol_TextSelectedBg, 0.26f, 0.59f, 0.98f, 0.35f},

    {ImGuiCol_TextDisabled, 0.50f, 0.50f, 0.50f, 1.0f},
    {ImGuiCol_ChildBg, 0.15f, 0.18f, 0.22f, 1.0f},
    {ImGuiCol_PopupBg, 0.08f, 0.08f, 0.08f, 0.94f},
    {ImGuiCol_TitleBg, 0.09f, 0.12f, 0.14f, 0.65f},
    {ImGuiCol_TitleBgActive, 0.08f, 0.10f, 0.12f, 1.0f},
    {ImGuiCol_TitleBgCollapsed, 0.0f, 0.0f, 0.0f, 0.51f},
    {ImGuiCol_MenuBarBg, 0.15f, 0.18f, 0.22f, 1.0f},
    {ImGuiCol_ScrollbarBg, 0.02f, 0.02f, 0.02f, 0.39f},
    {ImGuiCol_ScrollbarGrab, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_ScrollbarGrabHovered, 0.18f, 0.22f, 0.25f, 1.0f},
    {ImGuiCol_ScrollbarGrabActive, 0.09f, 0.21f, 0.31f, 1.0f},
    {ImGuiCol_CheckMark, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_SliderGrab, 0.28f, 0.56f, 1.0f, 1.0f},
    {ImGuiCol_SliderGrabActive, 0.37f, 0.61f, 1.0f, 1.0f},
    {ImGuiCol_Header, 0.20f, 0.25f, 0.29f, 0.55f},
    {ImGuiCol_HeaderHovered, 0.26f, 0.59f, 0.98f, 0.80f},
    {ImGuiCol_HeaderActive, 0.26f, 0.59f, 0.98f, 1.0f},
    {ImGuiCol_Separator, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_SeparatorHovered, 0.10f, 0.40f, 0.75f, 0.78f},
    {ImGuiCol_SeparatorActive, 0.10f, 0.40f, 0.75f, 1.0f},
    {ImGuiCol_ResizeGrip, 0.26f, 0.59f, 0.98f, 0.25f},
    {ImGuiCol_ResizeGripHovered, 0.26f, 0.59f, 0.98f, 0.67f},
    {ImGuiCol_ResizeGripActive, 0.06f, 0.05f, 0.07f, 1.0f},
    {ImGuiCol_Tab, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_TabHovered, 0.26f, 0.59f, 0.98f, 0.80f},
    {ImGuiCol_TabActive, 0.20f, 0.25f, 0.29f, 1.0f},
    {ImGuiCol_TabUnfocused, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_TabUnfocusedActive, 0.11f, 0.15f, 0.17f, 1.0f},
    {ImGuiCol_PlotLines, 0.61f, 0.61f, 0.61f, 1.0f},
    {ImGuiCol_PlotLinesHovered, 1.0f, 0.43f, 0.35f, 1.0f},
    {ImGuiCol_PlotHistogram, 0.90f, 0.70f, 0.0f, 1.0f},
    {ImGuiCol_PlotHistogramHovered, 1.0f, 0.60f, 0.0f, 1.0f},
    {ImGuiCol_TableHeaderBg, 0.19f, 0.19f, 0.20f, 1.0f},
    {ImGuiCol_TableBorderStrong, 0.31f, 0.31f, 0.35f, 1.0f},
    {ImGuiCol_TableBorderLight, 0.23f, 0.23f, 0.25f, 1.0f},
    {ImGuiCol_TableRowBg, 0.0f, 0.0f, 0.0f, 0.0f},
    {ImGuiCol_TableRowBgAlt, 1.0f, 1.0f, 1.0f, 0.06f},
    {ImGuiCol_DragDropTarget, 1.0f, 1.0f, 0.0f, 0.90f},
    {ImGuiCol_NavHighlight, 0.26f, 0.59f, 0.98f, 1.0f},
    {ImGuiCol_NavWindowingHighlight, 1.0f, 1.0f, 1.0f, 0.70f},
    {ImGuiCol_NavWindowingDimBg, 0.80f, 0.80f, 0.80f, 0.20f},
    {ImGuiCol_ModalWindowDimBg, 0.80f, 0.80f, 0.80f, 0.35f},
};

constexpr bool everycolouronce()
{
    bool seen[ImGuiCol_COUNT] = {};
    for (const Colour &colour : palette) {
        if (seen[colour.index])
            return false;
        seen[colour.index] = true;
    }
    return std::size(palette) == ImGuiCol_COUNT;
}
static_assert(everycolouronce(), "the palette sets every style colour once");

}  // namespace

void settheme(ImGuiStyle &style, float scale)
{
    style = ImGuiStyle();
    style.ScaleAllSizes(scale);
    // Set after the scaling, so they stay the same at every content scale.
    style.WindowRounding = windowrounding;
    style.FrameRounding = framerounding;
    style.GrabRounding = grabrounding;
    style.FrameBorderSize = frameborder;
    for (const Colour &colour : palette)
        style.Colors[colour.index] = ImVec4(colour.red, colour.green, colour.blue, colour.alpha);
}

}  // namespace vorbix
