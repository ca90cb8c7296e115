// The widgets of the layouts over Dear ImGui, each recording the texts it hands over.
#include "ui/widgets.h"

#include <string>

#include <imgui_internal.h>

#include "text/utf8.h"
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
    std::string shown = utf8::display(text);
    glyphs().record(shown);
    place(true);
    drawtext(shown);
}

void wrappedlabel(std::string_view text)
{
    std::string shown = utf8::display(text);
    glyphs().record(shown);
    place(true);
    ImGui::PushTextWrapPos(0.0f);
    ImFont *font = ImGui::GetFont();
    float scale = ImGui::GetFontSize() / font->FontSize;
    // CalcWrapWidthForPos is internal to Dear ImGui 1.86 (imgui_internal.h): the width TextWrapped would use.
    float width = ImGui::CalcWrapWidthForPos(ImGui::GetCursorScreenPos(), 0.0f);
    const char *base = shown.data();
    const char *end = base + shown.size();
    auto lineend = [&](std::size_t begin) {
        return static_cast<std::size_t>(font->CalcWordWrapPositionA(scale, base + begin, end, width) - base);
    };
    std::vector<std::string_view> pieces = wrappieces(shown, lineend);
    // The pieces stand on each other's lines: no item spacing between them, the usual after the last.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
        drawtext(pieces[i]);
        ImGui::PopStyleVar();
    }
    drawtext(pieces.back());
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
