// Frames of Dear ImGui's current context drawing one text, as the window would, without a renderer.
#pragma once

#include <string_view>

#include <imgui.h>

namespace vorbix {

// A new window shows from its second frame; gives the vertices of the last one.
inline int drawframes(std::string_view text)
{
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(410, 190);
    io.DeltaTime = 1.0f / 60;
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::Begin("Vorbix");
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::End();
        ImGui::Render();
    }
    return ImGui::GetDrawData()->TotalVtxCount;
}

}  // namespace vorbix
