// Long labels kept from frame to frame, driven in-process through Dear ImGui: what they draw is
// what drawing every piece afresh draws, through growth, scrolling, another width, font or atlas.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "text/utf8.h"
#include "ui/glyphs.h"
#include "ui/textpieces.h"
#include "ui/widgetindex.h"
#include "ui/widgets.h"
#include "drawframes.h"

using namespace vorbix;

namespace {

// Basic Latin only at first: "é" and "ü" are drawn as the fallback glyph until the atlas has them.
const ImWchar asciionly[] = {0x20, 0x7E, 0};
const ImWchar withlatin1[] = {0x20, 0xFF, 0};

struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    float scrollmax = 0, contentheight = 0;
};

bool samevertex(const ImDrawVert &a, const ImDrawVert &b)
{
    return a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.col == b.col;
}

// The wrapped label as it was drawn before it kept anything: every piece through TextUnformatted.
void everypiece(std::string_view text)
{
    std::string shown = utf8::display(text);
    ImGui::PushTextWrapPos(0.0f);
    ImFont *font = ImGui::GetFont();
    float scale = ImGui::GetFontSize() / font->FontSize;
    float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), 0.0f);
    const char *base = shown.data();
    auto lineend = [&](std::size_t begin, std::size_t end) {
        return static_cast<std::size_t>(font->CalcWordWrapPositionA(scale, base + begin, base + end, width) - base);
    };
    std::vector<std::string_view> pieces = ui::wrappieces(shown, lineend);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size())
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        ImGui::TextUnformatted(pieces[i].data(), pieces[i].data() + pieces[i].size());
        if (i + 1 < pieces.size())
            ImGui::PopStyleVar();
    }
    ImGui::PopTextWrapPos();
}

class Labeltext : public ::testing::Test {
protected:
    void SetUp() override
    {
        headlesscontext();
        ImGuiIO &io = ImGui::GetIO();
        io.DisplaySize = ImVec2(410, 190);
        buildatlas(asciionly);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    void buildatlas(const ImWchar *ranges)
    {
        ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
        atlas.Clear();
        ImFontConfig config;
        config.OversampleH = config.OversampleV = 1;
        atlas.AddFontFromFileTTF(VORBIX_LATINFONT, 16, &config, ranges);
        big = atlas.AddFontFromFileTTF(VORBIX_LATINFONT, 24, &config, ranges);
        unsigned char *pixels;
        int w, h;
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    }

    // Two frames of the layout with the label below a heading, scrolled to scroll; what the second drew.
    Drawn draw(const std::function<void()> &label, float scroll, ImFont *font = nullptr)
    {
        Drawn drawn;
        for (int i = 0; i < 2; ++i) {
            ImGui::NewFrame();
            ui::singlelayout([&] {
                ImGui::SetScrollY(scroll);
                ui::label("Heading");
                if (font)
                    ImGui::PushFont(font);
                label();
                if (font)
                    ImGui::PopFont();
                ImGuiWindow *window = ImGui::GetCurrentWindow();
                drawn.scrollmax = window->ScrollMax.y;
                drawn.contentheight = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
            });
            ImGui::Render();
            ui::resetindex();
        }
        ImDrawData *data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i) {
            const ImDrawList *list = data->CmdLists[i];
            drawn.vertices.insert(drawn.vertices.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
            drawn.indices.insert(drawn.indices.end(), list->IdxBuffer.begin(), list->IdxBuffer.end());
        }
        return drawn;
    }

    void expectsame(const Drawn &kept, const Drawn &fresh)
    {
        EXPECT_EQ(kept.scrollmax, fresh.scrollmax);
        EXPECT_EQ(kept.contentheight, fresh.contentheight);
        ASSERT_EQ(kept.vertices.size(), fresh.vertices.size());
        for (std::size_t i = 0; i < kept.vertices.size(); ++i)
            if (!samevertex(kept.vertices[i], fresh.vertices[i])) {
                ADD_FAILURE() << "vertex " << i << " of " << kept.vertices.size() << " differs";
                break;
            }
        EXPECT_EQ(kept.indices, fresh.indices);
    }

    ImFont *big = nullptr;
};

std::string words(std::size_t bytes)
{
    static const char *list[] = {"softly", "the",     "river",  "carried", "every", "fallen", "leaf",    "past",
                                 "our",    "window,", "toward", "distant", "hills", "where",  "morning", "light"};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += std::string(list[i % 16]) + (i % 97 == 96 ? "\n" : " ");
    return text;
}

}  // namespace

TEST_F(Labeltext, DrawsWhatEveryPieceDrawsAsTheTextGrows)
{
    ui::Labeltext kept;
    std::string text;
    const std::string answer = words(20000);
    // The output grows in answers; each frame of each stage is seen scrolled to the top, the middle and
    // the end, and once in another width, font and atlas.
    struct Stage {
        const char *name;
        std::size_t bytes;
        float width;
        bool bigfont, latin1;
    } stages[] = {
        {"short", 300, 410, false, false},
        {"one piece", 7000, 410, false, false},
        {"pieces", 30000, 410, false, false},
        {"more pieces", 90000, 410, false, false},
        {"narrower", 90000, 300, false, false},
        {"larger font", 120000, 300, true, false},
        {"atlas with é and ü", 150000, 300, true, true},
    };
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.name);
        ImGui::GetIO().DisplaySize = ImVec2(stage.width, 190);
        if (stage.latin1)
            buildatlas(withlatin1);
        while (text.size() < stage.bytes)
            text += (text.empty() ? "" : " ") + answer.substr(0, stage.bytes - text.size()) + "\xC3\xA9\xC3\xBC";
        ImFont *font = stage.bigfont ? big : nullptr;
        for (float scroll : {0.0f, 5000.0f, 1e9f}) {
            SCOPED_TRACE(scroll);
            const Drawn fresh = draw([&] { everypiece(text); }, scroll, font);
            const Drawn cached = draw([&] { ui::wrappedlabel(kept, text); }, scroll, font);
            expectsame(cached, fresh);
        }
    }
    EXPECT_EQ(ui::glyphs().characters().count(U'\u00FC'), 1u);
}

TEST_F(Labeltext, DrawsOnlyThePiecesInView)
{
    ui::Labeltext kept;
    const std::string text = words(200000);
    const Drawn top = draw([&] { ui::wrappedlabel(kept, text); }, 0);
    const Drawn fresh = draw([&] { everypiece(text); }, 0);
    expectsame(top, fresh);
    // The window shows a dozen lines: far fewer glyphs than the text has.
    EXPECT_LT(top.vertices.size(), 4 * 2000u);
}

TEST_F(Labeltext, UnwrappedLabelKeepsItsCopy)
{
    ui::Labeltext kept;
    std::string text = "Please update: " + words(30000);
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        const Drawn fresh = draw([&] { ui::label(text); }, 800);
        const Drawn cached = draw([&] { ui::label(kept, text); }, 800);
        expectsame(cached, fresh);
        text += "\xE6\x97\xA5 and more";
    }
}
