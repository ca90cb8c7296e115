// The window's font atlas with a stand-in build and upload: what replaces io.Fonts, what is uploaded,
// what is freed, and what happens when a build does not fit the renderer.
#include "ui/fontatlas.h"

#include <imgui.h>
#include <gtest/gtest.h>

#include "drawframes.h"
#include "ui/glyphs.h"

using namespace vorbix::ui;

namespace {

// Drives a Fontatlas through its two callbacks and checks the order of its work. The Rig's build
// callback records the call, really builds a small atlas and then reports the value of fits, which
// a test clears to make a build fail; the upload callback counts and looks for pixels in io.Fonts.
// Tests record characters, call rebuild, and compare the calls, the shown atlas and the upload
// count. Drawing frames afterwards shows that the atlas left in io.Fonts is usable.
constexpr int maxtexture = 4096;

struct Call {
    ImFontAtlas *atlas;
    std::vector<ImWchar> ranges;
    float scale;
    int maxtexture;
};

// A Dear ImGui context whose atlas the rig's Fontatlas replaces; builds add the built-in font.
class Rig : public ::testing::Test {
protected:
    // Declared first because members are set up in this order: own below reads the io of this
    // context.
    ImGuiContext *context = vorbix::headlesscontext();
    ImFontAtlas *own = ImGui::GetIO().Fonts;
    Glyphs glyphs;
    std::vector<Call> calls;
    bool fits = true;
    int uploads = 0;
    bool pixelsatupload = false;
    Fontatlas fonts{[this](ImFontAtlas &atlas, const ImWchar *ranges, float scale, int max) {
                        // The ranges come as a bare pointer ended by 0, so they are copied during
                        // the call; the 0 is not kept, which is why withoutend trims the expected
                        // list.
                        std::vector<ImWchar> copy;
                        for (const ImWchar *r = ranges; *r; ++r)
                            copy.push_back(*r);
                        calls.push_back({&atlas, copy, scale, max});
                        // An atlas comes back on a later build with its font still configured;
                        // adding it again would put in a second copy.
                        if (atlas.ConfigData.empty())
                            atlas.AddFontDefault();
                        atlas.Build();
                        unsigned char *pixels = nullptr;
                        int w = 0, h = 0;
                        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
                        if (!fits)
                            atlas.ClearTexData();
                        return fits;
                    },
                    [this] {
                        ++uploads;
                        // True only if rebuild puts the new atlas in io.Fonts before the upload
                        // and frees its pixels after it.
                        pixelsatupload = ImGui::GetIO().Fonts->TexPixelsRGBA32 != nullptr;
                    },
                    maxtexture};

    // Runs before the members are destroyed, so the context goes while fonts still exists.
    void TearDown() override { ImGui::DestroyContext(context); }

    ImFontAtlas *shown() { return ImGui::GetIO().Fonts; }

    int drawnvertices() { return vorbix::drawframes("hello world"); }
};

std::vector<ImWchar> withoutend(std::vector<ImWchar> ranges)
{
    ranges.pop_back();
    return ranges;
}

}  // namespace

TEST_F(Rig, AFittingBuildIsShownUploadedAndFreedOnThisSide)
{
    fonts.rebuild(ImGui::GetIO(), glyphs, 1.5f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].atlas, own);
    EXPECT_EQ(calls[0].ranges, withoutend(glyphs.ranges()));
    EXPECT_EQ(calls[0].scale, 1.5f);
    EXPECT_EQ(calls[0].maxtexture, maxtexture);
    EXPECT_FALSE(glyphs.rebuilding());
    EXPECT_EQ(shown(), calls[0].atlas);
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(pixelsatupload);
    // Freed once uploaded, and the atlas still draws: Dear ImGui 1.86 keeps it built without its pixels.
    EXPECT_EQ(shown()->TexPixelsRGBA32, nullptr);
    EXPECT_EQ(shown()->TexPixelsAlpha8, nullptr);
    EXPECT_TRUE(shown()->IsBuilt());
    EXPECT_GT(drawnvertices(), 0);
}

TEST_F(Rig, BuildsAlternateBetweenTwoAtlases)
{
    fonts.rebuild(ImGui::GetIO(), glyphs, 1);
    ImFontAtlas *first = shown();
    glyphs.record("\xC3\xA9");
    fonts.rebuild(ImGui::GetIO(), glyphs, 1);
    ImFontAtlas *second = shown();
    glyphs.record("\xC3\xBC");
    fonts.rebuild(ImGui::GetIO(), glyphs, 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(first, second);
    EXPECT_EQ(calls[1].atlas, second);
    // The third build goes back into the first atlas, as the second is the one being shown.
    EXPECT_EQ(calls[2].atlas, first);
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(calls[2].ranges, withoutend(glyphs.ranges()));
    EXPECT_EQ(uploads, 3);
    EXPECT_GT(drawnvertices(), 0);
}

TEST_F(Rig, ABuildThatDoesNotFitKeepsTheShownAtlasUntilTheScaleChanges)
{
    fonts.rebuild(ImGui::GetIO(), glyphs, 2);
    ImFontAtlas *kept = shown();
    fits = false;
    glyphs.record("\xE4\xB8\xAD");
    fonts.rebuild(ImGui::GetIO(), glyphs, 2);
    EXPECT_EQ(shown(), kept);
    // Still the upload of the first build: the atlas that did not fit is not sent.
    EXPECT_EQ(uploads, 1);
    EXPECT_FALSE(glyphs.rebuilding());
    EXPECT_EQ(calls.back().atlas->TexPixelsAlpha8, nullptr);
    EXPECT_GT(drawnvertices(), 0);

    // The set only grows: at this scale it cannot fit again, so nothing is built.
    glyphs.record("\xE6\x96\x87");
    fonts.rebuild(ImGui::GetIO(), glyphs, 2);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(glyphs.rebuilding());
    EXPECT_EQ(shown(), kept);

    // At a new scale the earlier failure no longer counts, so the set is built again.
    fits = true;
    fonts.rebuild(ImGui::GetIO(), glyphs, 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back().scale, 1.0f);
    EXPECT_NE(shown(), kept);
    EXPECT_EQ(uploads, 2);
}

// There is no earlier build to fall back on, so this one is shown and uploaded though the callback
// reports false.
TEST_F(Rig, TheFirstBuildIsShownEvenWhenItDoesNotFit)
{
    fits = false;
    fonts.rebuild(ImGui::GetIO(), glyphs, 1);
    EXPECT_EQ(shown(), calls[0].atlas);
    EXPECT_EQ(uploads, 1);
    EXPECT_GT(drawnvertices(), 0);
}
