// The error window's layout: two fixed sentences, no control.
#include "app/errorwindow.h"

#include "ui/widgets.h"

namespace vorbix {

namespace {
constexpr const char *failuretext = "Error connecting to server.";
constexpr const char *advicetext = "Please check your internet connection or try again later.";
}  // namespace

void errorlayout()
{
    ui::singlelayout([] {
        ui::label(failuretext);
        ui::spacer(0, 1.0f);
        ui::wrappedlabel(advicetext);
    });
}

}  // namespace vorbix
