// Atlas benchmark: rebuild time and texture size of a Latin font with a CJK font merged, once with
// 200 recorded CJK characters and once with Dear ImGui's full Chinese ranges. Prints; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/look.h"
#include "text/utf8.h"
#include "tests/unit/testfonts.h"

using namespace vorbix;

namespace {

constexpr int recordedcjk = 200;
constexpr char32_t firstcjk = 0x4E00;  // the start of CJK Unified Ideographs
constexpr int runs = 5;

struct Figures {
    double fastest, slowest;  // milliseconds
    int width, height;
};

template <class Build>
Figures measure(ImFontAtlas &atlas, Build build)
{
    double best = 1e300, worst = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        build();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        worst = std::max(worst, took.count());
    }
    return {best, worst, atlas.TexWidth, atlas.TexHeight};
}

void print(const char *name, const Figures &f)
{
    double bytes = 4.0 * f.width * f.height;
    std::printf("%-30s %8.2f ms (slowest %8.2f)  %5d x %-5d  %10.0f bytes (%.2f MiB)\n", name, f.fastest,
                f.slowest, f.width, f.height, bytes, bytes / (1024 * 1024));
}

}  // namespace

int main()
{
    std::vector<Fontfile> fonts{testfont("Calibri", VORBIX_LATINFONT), testfont("MSYH", VORBIX_CJKFONT)};
    if (fonts[0].data.empty() || fonts[1].data.empty()) {
        std::fprintf(stderr, "atlasbench: cannot read %s or %s\n", VORBIX_LATINFONT, VORBIX_CJKFONT);
        return 1;
    }

    ui::Glyphs glyphs;
    std::string text;
    for (int i = 0; i < recordedcjk; ++i)
        text += utf8::encode(firstcjk + char32_t(i) * 7);
    glyphs.record(text);

    ImFontAtlas ours;
    Figures recorded = measure(ours, [&] { buildatlas(ours, fonts, glyphs, 1); });

    ImFontAtlas full;
    Figures chinese = measure(full, [&] {
        full.Clear();
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;
            config.OversampleH = 2;
            config.OversampleV = 2;
            config.RasterizerMultiply = 1.5f;
            config.MergeMode = i > 0;
            full.AddFontFromMemoryTTF(fonts[i].data.data(), int(fonts[i].data.size()), 16, &config,
                                      full.GetGlyphRangesChineseFull());
        }
        unsigned char *pixels = nullptr;
        int w = 0, h = 0;
        full.GetTexDataAsRGBA32(&pixels, &w, &h);
    });

    std::printf("DejaVu Sans + WenQuanYi Micro Hei merged, 16 px, fastest and slowest of %d builds\n", runs);
    print("recorded (94 ASCII + 200 CJK)", recorded);
    print("GetGlyphRangesChineseFull", chinese);
    return 0;
}
