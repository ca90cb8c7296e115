// The widgets of the layouts over Dear ImGui, each recording the texts it hands over.
#include "ui/widgets.h"

#include <string>
#include <vector>

#include <imgui_internal.h>

#include "ui/glyphs.h"
#include "ui/textpieces.h"
#include "ui/widgetindex.h"

namespace vorbix::ui {

namespace {

// The single layout: no title bar, resizing, moving, scroll bar or collapsing; the wheel still scrolls.
constexpr ImGuiWindowFlags layoutflags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                         ImGuiWindowFlags_NoCollapse;
static_assert(layoutflags == 47);

int widgetindex = 0;

// The row being drawn, if any: every element after its first goes on the same line.
struct Rowstate {
    bool first = true;
};
Rowstate *currentrow = nullptr;

void place(bool islabel)
{
    if (!currentrow)
        return;
    if (!currentrow->first)
        ImGui::SameLine(0, -1);
    currentrow->first = false;
    if (islabel)
        ImGui::AlignTextToFramePadding();
}

std::string identity(std::string_view prefix)
{
    std::string id(prefix);
    id += "##";
    id += std::to_string(widgetindex++);
    return id;
}

void drawtext(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

int resizebuffer(ImGuiInputTextCallbackData *data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto *buffer = static_cast<std::string *>(data->UserData);
        buffer->resize(static_cast<std::size_t>(data->BufSize));
        data->Buf = buffer->data();
    }
    return 0;
}

}  // namespace

void resetindex() { widgetindex = 0; }

void singlelayout(const std::function<void()> &children)
{
    std::string name = identity("");
    glyphs().record(name);
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize, ImGuiCond_Always);
    if (ImGui::Begin(name.c_str(), nullptr, layoutflags))
        children();
    ImGui::End();
}

void label(std::string_view text)
{
    Labeltext once;
    label(once, text);
}

void wrappedlabel(std::string_view text)
{
    Labeltext once;
    wrappedlabel(once, text);
}

void label(Labeltext &kept, std::string_view text)
{
    const Displaycopy::Change change = kept.shown.update(text);
    const std::string &shown = kept.shown.shown();
    // What the copy kept was recorded when it was new.
    glyphs().record(std::string_view(shown).substr(change.same));
    place(true);
    drawtext(shown);
}

void wrappedlabel(Labeltext &kept, std::string_view text)
{
    const Displaycopy::Change change = kept.shown.update(text);
    const std::string &shown = kept.shown.shown();
    glyphs().record(std::string_view(shown).substr(change.same));
    place(true);
    ImGui::PushTextWrapPos(0.0f);
    ImFont *font = ImGui::GetFont();
    // CalcWrapWidthForPos is internal to Dear ImGui 1.86 (imgui_internal.h): the width TextWrapped would use.
    const Labeltext::Font now{font, ImGui::GetFontSize(), font->Glyphs.Size,
                              ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), 0.0f)};
    bool relayout = change.same != kept.laidout || shown.size() != kept.laidout;
    if (kept.fresh || now != kept.font) {
        kept.layout.clear();
        kept.font = now;
        kept.fresh = false;
        relayout = true;
    }
    const char *base = shown.data();
    if (relayout) {
        const float scale = now.size / font->FontSize;
        auto lineend = [&](std::size_t begin, std::size_t end) {
            return static_cast<std::size_t>(font->CalcWordWrapPositionA(scale, base + begin, base + end, now.width) -
                                            base);
        };
        const std::size_t unchanged = kept.layout.update(shown, change.same, change.stable, lineend);
        kept.sizes.resize(unchanged);
        for (std::size_t i = unchanged; i < kept.layout.pieces().size(); ++i) {
            const Piecelayout::Piece piece = kept.layout.pieces()[i];
            // As Dear ImGui measures a wrapped text before it draws it.
            kept.sizes.push_back(ImGui::CalcTextSize(base + piece.begin, base + piece.end, false, now.width));
        }
        kept.laidout = shown.size();
    }
    const std::vector<Piecelayout::Piece> &pieces = kept.layout.pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The pieces stand on each other's lines: no item spacing between them, the usual after the last.
        const bool last = i + 1 == pieces.size();
        if (!last)
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        // Dear ImGui draws nothing of a text whose box misses the clip rectangle; the box's room alone
        // keeps the scroll range and the position of what follows.
        if (ImGui::IsRectVisible(kept.sizes[i]))
            drawtext(std::string_view(base + pieces[i].begin, pieces[i].end - pieces[i].begin));
        else
            ImGui::Dummy(kept.sizes[i]);
        if (!last)
            ImGui::PopStyleVar();
    }
    ImGui::PopTextWrapPos();
}

void inputtext(std::string &text, float width)
{
    place(false);
    std::string id = identity("");
    glyphs().record(id);
    // Recorded before the field takes this frame's keys.
    glyphs().record(text);
    std::string buffer = text;
    buffer.resize(text.size() + 1);
    ImGui::PushItemWidth(width);
    ImGui::InputTextWithHint(id.c_str(), "", buffer.data(), buffer.size(), ImGuiInputTextFlags_CallbackResize,
                             resizebuffer, &buffer);
    ImGui::PopItemWidth();
    text.assign(buffer.c_str());
}

void button(std::string_view label, const Handler &onclick)
{
    place(false);
    std::string id = identity(label);
    glyphs().record(id);
    if (ImGui::Button(id.c_str(), ImVec2(0, 0)) && onclick)
        onclick();
}

void spacer(float width, float height)
{
    place(false);
    ImGui::Dummy(ImVec2(width, height));
}

void row(const std::function<void()> &widgets)
{
    Rowstate state;
    Rowstate *outer = currentrow;
    currentrow = &state;
    widgets();
    currentrow = outer;
}

void textcolour(ImVec4 colour, const std::function<void()> &widgets)
{
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // On purpose, though it changes nothing here: the style scope always opens a disabled scope, and
    // false leaves its widgets neither dimmed nor disabled.
    ImGui::BeginDisabled(false);
    widgets();
    ImGui::EndDisabled();
    ImGui::PopStyleColor(1);
}

}  // namespace vorbix::ui
