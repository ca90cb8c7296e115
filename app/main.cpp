// The program's entry: the version request, the choice of the one window, and its frame loop.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/autocomplete.h"
#include "app/errorwindow.h"
#include "app/fontlookup.h"
#include "app/look.h"
#include "app/program.h"
#include "app/state.h"
#include "app/updatewindow.h"
#include "app/version.h"
#include "app/origins.h"
#include "ui/glyphs.h"
#include "ui/window.h"

using namespace vorbix;

namespace {
constexpr const char *windowtitle = "Vorbix";  // the same for all three windows
}  // namespace

int main()
{
    state();  // exists before any window, whichever window opens
    std::optional<std::string> body = client().get(std::string(serviceorigin) + versionpath);
    Windowchoice choice = choosewindow(body);

    std::vector<Fontfile> fonts;
    ui::Look look{
        [&] { fonts = lookupfonts(processfontplaces()); },
        [&](ImFontAtlas &atlas, float scale) { buildatlas(atlas, fonts, ui::glyphs(), scale); },
        [](ImGuiStyle &style, float scale) { settheme(style, scale); },
    };
    ui::makewindow(windowtitle, choice.width, choice.height, look);

    switch (choice.kind) {
    case Windowkind::error: ui::run(errorlayout); break;
    case Windowkind::update: ui::run([text = *body] { updatelayout(text); }); break;
    case Windowkind::autocomplete: ui::run(loop); break;
    }

    // Tasks may still be waiting for an answer or typing: end now, without running the exit
    // handlers of the libraries they are using.
    std::fflush(nullptr);
    std::_Exit(0);
}
