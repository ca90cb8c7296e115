// The update window's layout and the download button's handler.
#include "app/updatewindow.h"

#include "app/version.h"
#include "app/origins.h"
#include "platform/shell.h"
#include "ui/widgets.h"

namespace vorbix {

namespace {
constexpr const char *outdatedtext = "You are using an outdated version: ";
constexpr const char *latesttext = "Please update to the latest version: ";
constexpr const char *downloadpath = "/software/vorbix";
constexpr const char *downloadlabel = "open dowload page";  // the service's own spelling, kept
constexpr float buttonindent = 50.0f;

// 8-bit channels.
constexpr float channel(int c) { return static_cast<float>(c) / 255.0f; }
const ImVec4 linkcolour(channel(100), channel(100), channel(255), channel(255));

// The download page's address: the one text both shown and opened.
std::string downloadaddress() { return std::string(siteorigin) + downloadpath; }

void opendownloadpage()
{
    // A failure changes nothing in the window; the next press tries again.
    shellopen(downloadaddress());
}

}  // namespace

void updatelayout(const std::string &body)
{
    const std::string address = downloadaddress();
    // The body may be long: its display copy is made once, not in every frame, and its line is put
    // together in the same buffer each frame.
    static ui::Labeltext latestlabel;
    static std::string latest;
    latest.assign(latesttext).append(body);
    ui::singlelayout([&] {
        ui::label(std::string(outdatedtext) + versiontext);
        ui::label(latestlabel, latest);
        ui::spacer(0, 1.0f);
        ui::textcolour(linkcolour, [&] { ui::label(address); });
        ui::spacer(0, 1.0f);
        ui::row([] {
            ui::spacer(buttonindent, 0);
            ui::button(downloadlabel, opendownloadpage);
        });
    });
}

}  // namespace vorbix
