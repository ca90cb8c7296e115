// The autocomplete window's layout and its click handlers, which start tasks and return at once.
#include "app/autocomplete.h"

#include <array>
#include <span>

#include "app/program.h"
#include "app/state.h"
#include "app/tasks.h"
#include "ui/widgets.h"

namespace vorbix {

namespace {
constexpr const char *headingtext = "Mirvel's AI autocomplete, enter up to 5 words:";
constexpr const char *asklabel = "Ask Model:";
constexpr const char *buttonscope = "Buttons";
const std::array<std::string, 3> models = {"oru", "vusk", "lorvane"};
constexpr float inputwidth = 390.0f;  // pixels at every content scale

void startaskmodel(const std::string &model)
{
    // The field was drawn earlier in this frame, so the copy is what it shows now.
    std::string input = state().copyinput();
    starttask([input = std::move(input), model] { askmodel(taskenv(), input, model); });
}

void startclearoutput()
{
    starttask([] { clearoutput(taskenv()); });
}

void startstoploop()
{
    starttask([] { stoploop(taskenv()); });
}

// The item function of the model buttons: a button labelled with the identifier.
void modelbutton(int, const std::string &model)
{
    ui::button(model, [model] { startaskmodel(model); });
}

}  // namespace

void loop()
{
    // Copied before anything is drawn: this frame shows the output as it stood before its clicks.
    const std::string output = state().copyoutput();
    // What the output label worked out in earlier frames, redone only where the output changed.
    static ui::Labeltext outputlabel;
    ui::singlelayout([&] {
        ui::label(headingtext);
        ui::inputtext(state().inputtext(), inputwidth);
        ui::row([] {
            ui::label(asklabel);
            ui::list(buttonscope, std::span<const std::string>(models), modelbutton);
            ui::button("Clear", startclearoutput);
            ui::button("Stop", startstoploop);
        });
        ui::wrappedlabel(outputlabel, output);
    });
}

}  // namespace vorbix
