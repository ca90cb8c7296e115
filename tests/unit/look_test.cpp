// The font atlas built from font bytes and the recorded characters, and the theme at two content scales.
#include "app/look.h"
#include "tests/unit/drawframes.h"
#include "tests/unit/testfonts.h"
#include "text/utf8.h"
#include "ui/glyphs.h"

#include <cstring>

#include <imgui.h>

#include <gtest/gtest.h>

using namespace vorbix;
using namespace std::literals;

namespace {

constexpr ImWchar eacute = 0xE9, uumlaut = 0xFC, zhong = 0x4E2D, wen = 0x6587;

constexpr int llvmpipemax = 16384;  // Mesa's GL_MAX_TEXTURE_SIZE

class Atlas : public ::testing::Test {
protected:
    Fontfile latin = testfont("Calibri", VORBIX_LATINFONT);
    Fontfile cjk = testfont("MSYH", VORBIX_CJKFONT);
    ImFontAtlas atlas;
    ui::Glyphs glyphs;
    std::vector<ImWchar> ranges;  // the atlas reads them again at its next build

    bool build(const std::vector<Fontfile> &fonts, float scale, ImFontAtlas &into, int maxtexture = llvmpipemax)
    {
        ranges = glyphs.ranges();
        return buildatlas(into, fonts, ranges.data(), scale, maxtexture);
    }
    bool build(const std::vector<Fontfile> &fonts, float scale) { return build(fonts, scale, atlas); }

    bool has(ImWchar c) { return atlas.Fonts[0]->FindGlyphNoFallback(c) != nullptr; }
};

}  // namespace

TEST_F(Atlas, FirstBuildHoldsTheDefaultRangesAndMergesTheLaterFonts)
{
    ASSERT_FALSE(latin.data.empty());
    ASSERT_FALSE(cjk.data.empty());
    ASSERT_TRUE(build({latin, cjk}, 1));
    ASSERT_EQ(atlas.Fonts.Size, 1);
    ASSERT_EQ(atlas.ConfigData.Size, 2);
    const Fontfile *sources[] = {&latin, &cjk};
    for (int i = 0; i < 2; ++i) {
        const ImFontConfig &c = atlas.ConfigData[i];
        EXPECT_EQ(c.MergeMode, i > 0) << i;
        EXPECT_EQ(c.OversampleH, 2) << i;
        EXPECT_EQ(c.OversampleV, 2) << i;
        EXPECT_EQ(c.RasterizerMultiply, 1.5f) << i;
        EXPECT_EQ(c.SizePixels, 16.0f) << i;
        // Given bytes it does not own, the atlas works on a copy and never frees the font list's.
        EXPECT_NE(c.FontData, sources[i]->data.data()) << i;
        EXPECT_EQ(c.FontDataSize, int(sources[i]->data.size())) << i;
    }
    EXPECT_EQ(atlas.Fonts[0]->FontSize, 16.0f);
    EXPECT_TRUE(has('A'));
    EXPECT_TRUE(has('!'));  // Dear ImGui's default ranges hold it, though it is not recorded yet
    EXPECT_TRUE(has(eacute));
    EXPECT_TRUE(has(uumlaut));
    EXPECT_FALSE(has(zhong));
    EXPECT_NE(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_GT(atlas.TexWidth, 0);
}

TEST_F(Atlas, AfterTheSwitchOnlyRecordedCharactersAreIn)
{
    ASSERT_TRUE(build({latin, cjk}, 1));
    glyphs.record("\xC3\xA9 \xE4\xB8\xAD");
    ASSERT_TRUE(build({latin, cjk}, 1));
    ASSERT_EQ(atlas.Fonts.Size, 1);
    EXPECT_TRUE(has('A'));
    EXPECT_TRUE(has(eacute));
    EXPECT_FALSE(has(uumlaut));
    EXPECT_FALSE(has('!'));
    EXPECT_TRUE(has(zhong));
    EXPECT_FALSE(has(wen));
}

TEST_F(Atlas, CjkGlyphsComeFromTheMergedSecondFont)
{
    glyphs.record("\xE4\xB8\xAD\xE6\x96\x87");
    ImFontAtlas latinonly;
    ASSERT_TRUE(build({latin}, 1, latinonly));
    EXPECT_EQ(latinonly.Fonts[0]->FindGlyphNoFallback(zhong), nullptr);
    ASSERT_TRUE(build({latin, cjk}, 1));
    EXPECT_TRUE(has(zhong));
    EXPECT_TRUE(has(wen));
}

TEST_F(Atlas, FontsFollowTheContentScale)
{
    ASSERT_TRUE(build({latin, cjk}, 1.5f));
    EXPECT_EQ(atlas.Fonts[0]->FontSize, 24.0f);
    EXPECT_EQ(atlas.ConfigData[1].SizePixels, 24.0f);
    ASSERT_TRUE(build({latin, cjk}, 2));
    ASSERT_EQ(atlas.Fonts.Size, 1);
    EXPECT_EQ(atlas.Fonts[0]->FontSize, 32.0f);
}

TEST_F(Atlas, OnlyFontIsTheBase)
{
    glyphs.record("\xE4\xB8\xAD");
    ASSERT_TRUE(build({cjk}, 1));
    ASSERT_EQ(atlas.ConfigData.Size, 1);
    EXPECT_FALSE(atlas.ConfigData[0].MergeMode);
    EXPECT_EQ(atlas.Fonts[0]->FontSize, 16.0f);
    EXPECT_TRUE(has(zhong));
}

TEST_F(Atlas, BuiltInFontWhenThereIsNoneAtItsOwnSize)
{
    for (float scale : {1.0f, 1.5f}) {
        glyphs.record("!");
        ASSERT_TRUE(build({}, scale));
        ASSERT_EQ(atlas.Fonts.Size, 1);
        ASSERT_EQ(atlas.ConfigData.Size, 1);
        EXPECT_EQ(std::strncmp(atlas.ConfigData[0].Name, "ProggyClean.ttf", 15), 0) << scale;
        EXPECT_EQ(atlas.Fonts[0]->FontSize, 13.0f) << scale;
        EXPECT_TRUE(has('A'));
    }
}

TEST_F(Atlas, ARebuildMatchesABuildFromScratch)
{
    ASSERT_TRUE(build({latin, cjk}, 1));
    // With U+FFFD and the ellipsis now in, Dear ImGui picks other fallback and ellipsis characters.
    glyphs.record("\xE4\xB8\xAD\xE6\x96\x87 \xEF\xBF\xBD \xE2\x80\xA6");
    ASSERT_TRUE(build({latin, cjk}, 1.5f));
    ImFontAtlas fresh;
    std::vector<ImWchar> same = glyphs.ranges();
    ASSERT_TRUE(buildatlas(fresh, {latin, cjk}, same.data(), 1.5f, llvmpipemax));

    ASSERT_EQ(atlas.TexWidth, fresh.TexWidth);
    ASSERT_EQ(atlas.TexHeight, fresh.TexHeight);
    EXPECT_EQ(std::memcmp(atlas.TexPixelsRGBA32, fresh.TexPixelsRGBA32, std::size_t(4) * atlas.TexWidth * atlas.TexHeight),
              0);
    const ImFont &rebuilt = *atlas.Fonts[0], &made = *fresh.Fonts[0];
    EXPECT_EQ(rebuilt.FontSize, made.FontSize);
    EXPECT_EQ(rebuilt.Glyphs.Size, made.Glyphs.Size);
    EXPECT_EQ(rebuilt.FallbackChar, 0xFFFD);
    EXPECT_EQ(rebuilt.FallbackChar, made.FallbackChar);
    EXPECT_EQ(rebuilt.EllipsisChar, 0x2026);
    EXPECT_EQ(rebuilt.EllipsisChar, made.EllipsisChar);
    EXPECT_EQ(rebuilt.DotChar, made.DotChar);
}

TEST_F(Atlas, ATextureTooLargeIsBuiltWithLessOversampling)
{
    struct Case {
        int cjk, maxtexture;
        bool fits;
        int width, height, oversampleh, oversamplev;
    } cases[] = {
        {300, 4096, true, 512, 1024, 2, 2},
        {300, 1023, true, 512, 512, 2, 1},
        {1000, 1023, true, 512, 512, 1, 1},
        {300, 511, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        glyphs = ui::Glyphs();
        std::string text;
        for (int i = 0; i < c.cjk; ++i)
            text += utf8::encode(char32_t(zhong) + char32_t(i));
        glyphs.record(text);
        ImFontAtlas into;
        const std::string name = std::to_string(c.cjk) + " in " + std::to_string(c.maxtexture);
        ASSERT_EQ(build({latin, cjk}, 1, into, c.maxtexture), c.fits) << name;
        if (!c.fits) {
            // Nothing is left to upload, and the atlas builds again once it may.
            EXPECT_EQ(into.TexPixelsAlpha8, nullptr) << name;
            EXPECT_EQ(into.TexPixelsRGBA32, nullptr) << name;
            EXPECT_TRUE(build({latin, cjk}, 1, into)) << name;
            continue;
        }
        EXPECT_EQ(into.TexWidth, c.width) << name;
        EXPECT_EQ(into.TexHeight, c.height) << name;
        EXPECT_NE(into.TexPixelsRGBA32, nullptr) << name;
        for (const ImFontConfig &config : into.ConfigData) {
            EXPECT_EQ(config.OversampleH, c.oversampleh) << name;
            EXPECT_EQ(config.OversampleV, c.oversamplev) << name;
        }
        EXPECT_NE(into.Fonts[0]->FindGlyphNoFallback(ImWchar(zhong + c.cjk - 1)), nullptr) << name;
    }
}

TEST_F(Atlas, FramesDrawWithZeroAndLargeCharactersRecorded)
{
    ASSERT_TRUE(build({latin, cjk}, 1));
    std::string text = "nul \0 smile \xF0\x9F\x98\x80 zhong \xE4\xB8\xAD"s;
    glyphs.record(text);
    ASSERT_TRUE(build({latin, cjk}, 1));
    ASSERT_TRUE(atlas.Fonts[0]->IsLoaded());
    EXPECT_TRUE(has('n'));
    EXPECT_TRUE(has(zhong));

    ImGuiContext *context = headlesscontext(&atlas);
    EXPECT_GT(drawframes(text), 0);
    EXPECT_EQ(ImGui::GetFont(), atlas.Fonts[0]);
    ImGui::DestroyContext(context);
}

namespace {

void expectcolour(const ImVec4 &got, ImVec4 want, const char *name)
{
    EXPECT_EQ(got.x, want.x) << name;
    EXPECT_EQ(got.y, want.y) << name;
    EXPECT_EQ(got.z, want.z) << name;
    EXPECT_EQ(got.w, want.w) << name;
}

}  // namespace

TEST(Theme, SizesScaleButRoundingsAndBordersDoNot)
{
    struct Case {
        float scale;
        ImVec2 framepadding, windowpadding, itemspacing;
        float scrollbarsize;
    } cases[] = {
        {1.0f, {4, 3}, {8, 8}, {8, 4}, 14},
        {1.5f, {6, 4}, {12, 12}, {12, 6}, 21},
        {2.0f, {8, 6}, {16, 16}, {16, 8}, 28},
    };
    for (const Case &c : cases) {
        ImGuiStyle style;
        style.FramePadding = ImVec2(100, 100);  // left over from elsewhere: the theme starts from the defaults
        style.WindowRounding = 9;
        settheme(style, c.scale);
        EXPECT_EQ(style.FramePadding.x, c.framepadding.x) << c.scale;
        EXPECT_EQ(style.FramePadding.y, c.framepadding.y) << c.scale;
        EXPECT_EQ(style.WindowPadding.x, c.windowpadding.x) << c.scale;
        EXPECT_EQ(style.WindowPadding.y, c.windowpadding.y) << c.scale;
        EXPECT_EQ(style.ItemSpacing.x, c.itemspacing.x) << c.scale;
        EXPECT_EQ(style.ItemSpacing.y, c.itemspacing.y) << c.scale;
        EXPECT_EQ(style.ScrollbarSize, c.scrollbarsize) << c.scale;
        EXPECT_EQ(style.WindowRounding, 2.0f) << c.scale;
        EXPECT_EQ(style.FrameRounding, 4.0f) << c.scale;
        EXPECT_EQ(style.GrabRounding, 4.0f) << c.scale;
        EXPECT_EQ(style.FrameBorderSize, 1.0f) << c.scale;
        EXPECT_EQ(style.WindowBorderSize, 1.0f) << c.scale;
    }
}

TEST(Theme, ShownColours)
{
    ImGuiStyle style;
    settheme(style, 1.5f);
    struct Case {
        const char *name;
        ImGuiCol index;
        ImVec4 want;
    } cases[] = {
        {"Text", ImGuiCol_Text, {0.95f, 0.96f, 0.98f, 1.0f}},
        {"WindowBg", ImGuiCol_WindowBg, {0.11f, 0.15f, 0.17f, 1.0f}},
        {"Border", ImGuiCol_Border, {0.08f, 0.10f, 0.12f, 1.0f}},
        {"BorderShadow", ImGuiCol_BorderShadow, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"FrameBg", ImGuiCol_FrameBg, {0.20f, 0.25f, 0.29f, 1.0f}},
        {"FrameBgHovered", ImGuiCol_FrameBgHovered, {0.20f, 0.25f, 0.29f, 1.0f}},
        {"FrameBgActive", ImGuiCol_FrameBgActive, {0.20f, 0.25f, 0.29f, 1.0f}},
        {"Button", ImGuiCol_Button, {0.20f, 0.25f, 0.29f, 1.0f}},
        {"ButtonHovered", ImGuiCol_ButtonHovered, {0.28f, 0.56f, 1.0f, 1.0f}},
        {"ButtonActive", ImGuiCol_ButtonActive, {0.06f, 0.53f, 0.98f, 1.0f}},
        {"TextSelectedBg", ImGuiCol_TextSelectedBg, {0.26f, 0.59f, 0.98f, 0.35f}},
    };
    for (const Case &c : cases)
        expectcolour(style.Colors[c.index], c.want, c.name);
}
