// Atlas benchmark: rebuild time at 200, 1,000 and 3,000 recorded CJK characters; texture size and
// oversampling with every BMP character the two test fonts cover at content scales 1, 1.5 and 2;
// resident memory before and after 3,600 new CJK characters recorded a few per rebuild, through the
// window's double-buffered atlas with the upload left out. Prints; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include <imgui.h>
#include <stb_truetype.h>

#include "app/look.h"
#include "tests/unit/testfonts.h"
#include "text/utf8.h"
#include "ui/fontatlas.h"
#include "ui/glyphs.h"

using namespace vorbix;

namespace {

// Loads two fonts and measures what building an ImGui atlas from them costs in memory, time and
// texture size. main hands the same font data to three measurements: characters are recorded in a
// ui::Glyphs, its ranges go to buildatlas, and the result is printed. The memory measurement comes
// first, because heap pages that freed atlases leave with the process would raise its starting
// figure. The exit code tells only whether the fonts could be read.
constexpr char32_t firstcjk = 0x4E00;  // the start of CJK Unified Ideographs
constexpr int llvmpipemax = 16384;     // Mesa's GL_MAX_TEXTURE_SIZE
constexpr int rebuilds = 7;
constexpr int memorycharacters = 3600, perrebuild = 8;

using Clock = std::chrono::steady_clock;

double millisecondssince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Joins the UTF-8 of count consecutive characters, with from as the offset from firstcjk: cjk(1,
// 200) gives U+4EC8.
std::string cjk(int count, int from = 0)
{
    std::string text;
    for (int i = from; i < from + count; ++i)
        text += utf8::encode(firstcjk + char32_t(i));
    return text;
}

// Takes the second field of statm, the resident pages, and counts 4096 bytes to a page: 25,600
// pages give 100 MiB. If the file cannot be opened the result is 0.
double residentmib()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096 / (1024 * 1024);
}

// The median of several rebuilds of one atlas, each after one more recorded character, as frames do.
void rebuildtime(const std::vector<Fontfile> &fonts, int count)
{
    ui::Glyphs glyphs;
    glyphs.record(cjk(count));
    ImFontAtlas atlas;
    std::vector<ImWchar> ranges = glyphs.ranges();
    buildatlas(atlas, fonts, ranges.data(), 1, llvmpipemax);
    std::vector<double> times;
    for (int i = 0; i < rebuilds; ++i) {
        // Offset count + i is the first character not yet recorded: with count 200 the first round
        // adds offset 200, after 0 to 199.
        glyphs.record(cjk(1, count + i));
        ranges = glyphs.ranges();
        // Started after the ranges are made, so only buildatlas is timed; the first build above is
        // left out as well.
        Clock::time_point start = Clock::now();
        buildatlas(atlas, fonts, ranges.data(), 1, llvmpipemax);
        times.push_back(millisecondssince(start));
    }
    // Sorting puts the median in the middle: with 7 times it is times[3].
    std::sort(times.begin(), times.end());
    std::printf("rebuild at %5d recorded CJK: median %7.2f ms, fastest %7.2f ms, %5d x %-5d\n", count,
                times[times.size() / 2], times.front(), atlas.TexWidth, atlas.TexHeight);
}

// Keeps a character if at least one font maps it, since stbtt_FindGlyphIndex gives 0 for a missing
// glyph. The infos point into the font data, which must stay in place during the scan.
std::string coveredbmp(const std::vector<Fontfile> &fonts)
{
    std::vector<stbtt_fontinfo> infos(fonts.size());
    for (std::size_t i = 0; i < fonts.size(); ++i)
        stbtt_InitFont(&infos[i], fonts[i].data.data(), stbtt_GetFontOffsetForIndex(fonts[i].data.data(), 0));
    std::string text;
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (std::any_of(infos.begin(), infos.end(),
                        [&](stbtt_fontinfo &f) { return stbtt_FindGlyphIndex(&f, int(c)); }))
            text += utf8::encode(c);
    }
    return text;
}

void everycharacter(const std::vector<Fontfile> &fonts)
{
    ui::Glyphs glyphs;
    std::string text = coveredbmp(fonts);
    glyphs.record(text);
    std::printf("every covered BMP character: %zu recorded\n", glyphs.characters().size());
    std::vector<ImWchar> ranges = glyphs.ranges();
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        ImFontAtlas atlas;
        Clock::time_point start = Clock::now();
        bool fits = buildatlas(atlas, fonts, ranges.data(), scale, llvmpipemax);
        std::printf("  scale %.1f: %s %5d x %-5d oversampling %d x %d, %7.0f ms\n", scale, fits ? "fits" : "none fits",
                    atlas.TexWidth, atlas.TexHeight, atlas.ConfigData[0].OversampleH, atlas.ConfigData[0].OversampleV,
                    millisecondssince(start));
    }
}

void memory(const std::vector<Fontfile> &fonts)
{
    ImGuiContext *context = ImGui::CreateContext();
    ui::Glyphs glyphs;
    ui::Fontatlas atlas([&](ImFontAtlas &a, const ImWchar *ranges, float scale,
                            int max) { return buildatlas(a, fonts, ranges, scale, max); },
                        [] {}, llvmpipemax);
    // The first reading is taken with one atlas built; Fontatlas alternates between two, so the
    // growth also holds the second.
    atlas.rebuild(ImGui::GetIO(), glyphs, 1);
    double start = residentmib();
    Clock::time_point began = Clock::now();
    // i counts the characters and is the offset too, so 3,600 in steps of 8 give 450 rebuilds with
    // no character repeated.
    for (int i = 0; i < memorycharacters; i += perrebuild) {
        glyphs.record(cjk(perrebuild, i));
        atlas.rebuild(ImGui::GetIO(), glyphs, 1);
    }
    std::printf(
        "resident: %.0f MiB after the first atlas, %.0f MiB after %d new CJK characters, %d a rebuild (%.1f s)\n",
        start, residentmib(), memorycharacters, perrebuild, millisecondssince(began) / 1000);
    ImGui::DestroyContext(context);
}

}  // namespace

int main()
{
    std::vector<Fontfile> fonts{testfont("Calibri", VORBIX_LATINFONT), testfont("MSYH", VORBIX_CJKFONT)};
    // Checked before any measurement, as coveredbmp gives these bytes straight to stb_truetype.
    if (fonts[0].data.empty() || fonts[1].data.empty()) {
        std::fprintf(stderr, "atlasbench: cannot read %s or %s\n", VORBIX_LATINFONT, VORBIX_CJKFONT);
        return 1;
    }
    std::printf("DejaVu Sans + WenQuanYi Micro Hei merged, 16 px times the scale\n");
    memory(fonts);
    for (int count : {200, 1000, 3000})
        rebuildtime(fonts, count);
    everycharacter(fonts);
    return 0;
}
