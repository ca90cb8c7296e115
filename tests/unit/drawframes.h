// Dear ImGui without a window: a context for in-process frames, and frames drawing one text as the
// window would, without a renderer.
#pragma once

#include <string_view>

#include <imgui.h>

namespace vorbix {

// A context for frames drawn in-process: no settings file written to the working directory, and
// frames a 60th of a second apart.
inline ImGuiContext *headlesscontext(ImFontAtlas *atlas = nullptr)
{
    ImGuiContext *context = ImGui::CreateContext(atlas);
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DeltaTime = 1.0f / 60;
    return context;
}

// A new window shows from its second frame; gives the vertices of the last one.
inline int drawframes(std::string_view text)
{
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(410, 190);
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
