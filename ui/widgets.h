// The widgets the layouts are made of, drawn with Dear ImGui as they are called, top to bottom.
// Every text a widget passes to Dear ImGui is recorded for the font atlas. Main thread only.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/displaycopy.h"
#include "ui/textpieces.h"

namespace vorbix::ui {

using Handler = std::function<void()>;

// What a label keeps from frame to frame for a long text, so that it costs work only where the text
// (or the font, or the wrap width) changed: the display copy, whose characters are recorded as it
// grows, and the pieces of the wrapped text with their sizes.
class Labeltext {
public:
    struct Font {
        const ImFont *font = nullptr;
        float size = 0;
        int glyphs = 0;  // the recorded set only grows, so a rebuilt atlas with new glyphs counts more
        float width = 0;
        bool operator==(const Font &) const = default;
    };

private:
    friend void label(Labeltext &, std::string_view);
    friend void wrappedlabel(Labeltext &, std::string_view);

    Displaycopy shown;
    Piecelayout layout;
    std::vector<ImVec2> sizes;
    Font font;
    std::size_t laidout = 0;  // bytes of the copy the pieces were found for
    bool fresh = true;        // nothing laid out yet
};

// A window without decoration that covers the whole client area; children draw inside it.
void singlelayout(const std::function<void()> &children);

void label(std::string_view text);
// Wrapped at the right edge of the window's content region.
void wrappedlabel(std::string_view text);
// The same for a text that may be long, with what was worked out for it in the last frame.
void label(Labeltext &kept, std::string_view text);
// Only the pieces that meet the visible area are drawn; the others take their room unseen.
void wrappedlabel(Labeltext &kept, std::string_view text);
// A single-line field editing text in place, width pixels wide (not scaled), no label.
void inputtext(std::string &text, float width);
// Runs onclick at once, inside this call, in the frame in which Dear ImGui reports a press.
void button(std::string_view label, const Handler &onclick);
void spacer(float width, float height);
// Widgets placed on one line; a label in it lines up with the text inside framed widgets.
void row(const std::function<void()> &widgets);
// Widgets drawn in a text colour of their own.
void textcolour(ImVec4 colour, const std::function<void()> &widgets);
// One widget per item, all under one identity scope.
template <class T, class F>
void list(const char *scope, std::span<const T> items, F &&item)
{
    ImGui::PushID(scope);
    for (std::size_t i = 0; i < items.size(); ++i)
        item(static_cast<int>(i), items[i]);
    ImGui::PopID();
}

}  // namespace vorbix::ui
