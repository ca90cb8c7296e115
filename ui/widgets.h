// The widgets the layouts are made of, drawn with Dear ImGui as they are called, top to bottom.
// Every text a widget passes to Dear ImGui is recorded for the font atlas. Main thread only.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

namespace vorbix::ui {

using Handler = std::function<void()>;

// A window without decoration that covers the whole client area; children draw inside it.
void singlelayout(const std::function<void()> &children);

void label(std::string_view text);
// Wrapped at the right edge of the window's content region.
void wrappedlabel(std::string_view text);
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
