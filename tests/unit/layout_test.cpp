// The three layouts driven in-process through Dear ImGui, with no window: what they draw, the
// identities of their widgets, the texts they record for the atlas, and the autocomplete window's
// main road from a click to its task.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>
// Dear ImGui 1.86 internals: the layout's window by name, its content extent (DC.CursorMaxPos), the
// hovered identity and the ID hash.
#include <imgui_internal.h>

#include "app/autocomplete.h"
#include "app/errorwindow.h"
#include "app/origins.h"
#include "app/state.h"
#include "app/updatewindow.h"
#include "text/utf8.h"
#include "ui/glyphs.h"
#include "ui/widgetindex.h"
#include "ui/widgets.h"
#include "drawframes.h"

using namespace vorbix;

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        headlesscontext();
        ImGuiIO &io = ImGui::GetIO();
        io.Fonts->AddFontDefault();
        unsigned char *pixels;
        int w, h;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    void frame(const std::function<void()> &layout)
    {
        ImGui::NewFrame();
        layout();
        ImGui::Render();
        ui::resetindex();
    }

    void click(ImVec2 at, const std::function<void()> &layout)
    {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = at;
        frame(layout);
        io.MouseDown[0] = true;
        frame(layout);
        io.MouseDown[0] = false;
        frame(layout);
    }

    ImGuiWindow *layoutwindow() { return ImGui::FindWindowByName("##0"); }

    float contentheight()
    {
        ImGuiWindow *w = layoutwindow();
        return w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y;
    }

    // Where the mouse hovers each identity, on a grid over the whole window.
    std::map<ImGuiID, ImVec2> hoverable(const std::function<void()> &layout)
    {
        std::map<ImGuiID, ImVec2> found;
        ImVec2 size = ImGui::GetIO().DisplaySize;
        for (float y = 2; y < size.y; y += 3)
            for (float x = 2; x < size.x; x += 4) {
                ImGui::GetIO().MousePos = ImVec2(x, y);
                frame(layout);
                ImGuiID id = ImGui::GetCurrentContext()->HoveredId;
                if (id && !found.count(id))
                    found[id] = ImVec2(x, y);
            }
        return found;
    }

    int vertices()
    {
        int n = 0;
        ImDrawData *data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i)
            n += data->CmdLists[i]->VtxBuffer.Size;
        return n;
    }
};

ImGuiID idof(const char *label, ImGuiID seed) { return ImHashStr(label, 0, seed); }

// The characters of text that the window's recorded set lacks.
std::u32string unrecorded(const std::string &text)
{
    std::u32string missing;
    utf8::walk(text, [&missing](char32_t codepoint, std::string_view) {
        if (!ui::glyphs().characters().count(codepoint))
            missing += codepoint;
    });
    return missing;
}

// Characters that no other test shows, so each case starts with none of its own recorded.
struct Shown {
    const char *widget;
    std::string text;
    std::function<void(const std::string &)> draw;
};

}  // namespace

TEST_F(Layout, SingleLayoutCoversTheClientAreaWithoutDecoration)
{
    ImGui::GetIO().DisplaySize = ImVec2(210, 75);
    frame(errorlayout);
    ImGuiWindow *w = layoutwindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Flags, 47);
    EXPECT_EQ(w->Pos.x, 0);
    EXPECT_EQ(w->Pos.y, 0);
    EXPECT_EQ(w->Size.x, 210);
    EXPECT_EQ(w->Size.y, 75);
}

TEST_F(Layout, ErrorWindowWrapsOnlyItsSecondText)
{
    ImGui::GetIO().DisplaySize = ImVec2(210, 75);
    frame(errorlayout);
    float line = ImGui::GetTextLineHeight();
    float spacing = ImGui::GetStyle().ItemSpacing.y;
    // One line, spacing, the 1 px spacer, spacing, then the advice over more than one line.
    float height = contentheight();
    EXPECT_GE(height, line + spacing + 1 + spacing + 2 * line);
    EXPECT_LE(height, line + spacing + 1 + spacing + 5 * line);
    EXPECT_FLOAT_EQ(std::fmod(height - (line + 2 * spacing + 1), line), 0.0f);
}

TEST_F(Layout, UpdateWindowShowsTheBodyAsItStands)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    auto heightof = [&](const std::string &body) {
        frame([&] { updatelayout(body); });
        return contentheight();
    };
    float plain = heightof("2.3");
    float line = ImGui::GetTextLineHeight();
    EXPECT_FLOAT_EQ(heightof(""), plain);
    EXPECT_FLOAT_EQ(heightof("2.2\n"), plain) << "a final line feed adds no line";
    EXPECT_FLOAT_EQ(heightof("2.3\r\n2.4\r\n"), plain + line) << "carriage returns draw nothing";
    EXPECT_FLOAT_EQ(heightof(std::string("2.3\0\n\n\nmore", 11)), plain) << "the text ends at a NUL";
    EXPECT_FLOAT_EQ(heightof("<html>\n<body>\n<h1>500</h1>\n</body>\n</html>\n"), plain + 4 * line);
}

TEST_F(Layout, LabelsAreUnformatted)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    // Every byte of "a%%d##c" is a glyph of its own, as many as seven letters give.
    frame([] { updatelayout("a%%d##c"); });
    int special = vertices();
    frame([] { updatelayout("abcdefg"); });
    EXPECT_EQ(special, vertices());
}

TEST_F(Layout, LinkLabelInTheLinkColour)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    frame([] { updatelayout("2.3"); });
    const ImU32 link = IM_COL32(100, 100, 255, 255);
    int linkvertices = 0, textvertices = 0;
    ImDrawData *data = ImGui::GetDrawData();
    ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert &v : data->CmdLists[i]->VtxBuffer) {
            linkvertices += v.col == link;
            textvertices += v.col == text;
        }
    // Four vertices a glyph: the address's glyphs, and no other widget in that colour.
    const std::string address = std::string(siteorigin) + "/software/vorbix";
    EXPECT_EQ(linkvertices, 4 * static_cast<int>(address.size()));
    EXPECT_GT(textvertices, 0);
}

TEST_F(Layout, UpdateWindowWheelScrollsWithoutAScrollBar)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "<p>line " + std::to_string(i) + "</p>\n";
    auto layout = [&] { updatelayout(body); };
    ImGuiIO &io = ImGui::GetIO();
    io.MousePos = ImVec2(100, 50);
    frame(layout);
    frame(layout);
    io.MouseWheel = -3;
    frame(layout);
    io.MouseWheel = 0;
    frame(layout);
    EXPECT_GT(layoutwindow()->Scroll.y, 0);
    EXPECT_FALSE(layoutwindow()->ScrollbarY);
}

TEST_F(Layout, DownloadButtonIdentity)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    auto layout = [] { updatelayout("2.3"); };
    frame(layout);
    ImGuiID window = layoutwindow()->ID;
    auto found = hoverable(layout);
    EXPECT_TRUE(found.count(idof("open dowload page##1", window)));
}

TEST_F(Layout, AutocompleteWidgetsAndTheirIdentities)
{
    ImGui::GetIO().DisplaySize = ImVec2(410, 190);
    frame(loop);
    ImGuiID window = layoutwindow()->ID;
    ImGuiID scope = idof("Buttons", window);
    auto found = hoverable(loop);
    for (auto [label, seed] : {std::pair{"##1", window}, std::pair{"oru##2", scope}, std::pair{"vusk##3", scope},
                               std::pair{"lorvane##4", scope}, std::pair{"Clear##5", window},
                               std::pair{"Stop##6", window}})
        EXPECT_TRUE(found.count(idof(label, seed))) << label;
    EXPECT_EQ(found.size(), 6u);

    // The buttons stand on one row, in order.
    float y = found[idof("oru##2", scope)].y;
    EXPECT_LT(found[idof("oru##2", scope)].x, found[idof("vusk##3", scope)].x);
    EXPECT_LT(found[idof("lorvane##4", scope)].x, found[idof("Clear##5", window)].x);
    EXPECT_LT(found[idof("Clear##5", window)].x, found[idof("Stop##6", window)].x);
    EXPECT_NEAR(found[idof("Stop##6", window)].y, y, 3);
    EXPECT_GT(y, found[idof("##1", window)].y);
}

TEST_F(Layout, ClickOnAModelStartsItsTaskWithTheFieldsWords)
{
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(410, 190);
    frame(loop);
    ImGuiID window = layoutwindow()->ID;
    auto found = hoverable(loop);

    click(found[idof("##1", window)], loop);
    io.AddInputCharactersUTF8("hello world");
    frame(loop);
    frame(loop);
    EXPECT_EQ(state().copyinput(), "hello world");

    // The service of this build refuses connections: the task echoes the words, then its
    // first request fails.
    click(found[idof("oru##2", idof("Buttons", window))], loop);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string output;
    while (std::chrono::steady_clock::now() < deadline) {
        output = state().copyoutput();
        if (output == "HTTP connection error.")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(output, "HTTP connection error.");
    // The task has ended and left the busy flag free.
    for (int i = 0; i < 100 && !state().takebusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state().endtask();
}

TEST_F(Layout, EveryWidgetRecordsTheTextItShows)
{
    ImGui::GetIO().DisplaySize = ImVec2(410, 190);
    const Shown cases[] = {
        {"label", "\u0391\u0392", [](const std::string &t) { ui::label(t); }},
        {"wrapped label", "\u0393\u0394", [](const std::string &t) { ui::wrappedlabel(t); }},
        {"button", "\u0395\u0396!", [](const std::string &t) { ui::button(t, nullptr); }},
        {"input field", "\u0397\u0398", [](const std::string &t) {
             std::string edited = t;
             ui::inputtext(edited, 100);
         }},
    };
    for (const Shown &c : cases) {
        SCOPED_TRACE(c.widget);
        ASSERT_EQ(unrecorded(c.text).size(), utf8::count(c.text));
        frame([&] { ui::singlelayout([&] { c.draw(c.text); }); });
        EXPECT_EQ(unrecorded(c.text), U"");
    }
}

TEST_F(Layout, AutocompleteWindowRecordsItsInputAndOutput)
{
    ImGui::GetIO().DisplaySize = ImVec2(410, 190);
    const std::string input = "\u65e5\u672c \u00e4";
    const std::string output = "\u3072\u3089 \u304c\u306a \u00f6";
    ASSERT_EQ(unrecorded(input + output).size(), 8u);
    state().inputtext() = input;
    state().replaceoutput(output);
    frame(loop);
    EXPECT_EQ(unrecorded(input), U"");
    EXPECT_EQ(unrecorded(output), U"");
    state().inputtext().clear();
    state().replaceoutput("");
}

TEST_F(Layout, UpdateWindowRecordsTheBody)
{
    ImGui::GetIO().DisplaySize = ImVec2(270, 110);
    const std::string body = "\u7248\u6b21 3.0\u00df";
    ASSERT_EQ(unrecorded(body).size(), 3u);
    frame([&] { updatelayout(body); });
    EXPECT_EQ(unrecorded(body), U"");
}
