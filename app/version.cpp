// Choosing the one window of the run from the outcome of the version request.
#include "app/version.h"

namespace vorbix {

namespace {
constexpr Windowchoice errorwindow{Windowkind::error, 210, 75};
constexpr Windowchoice updatewindow{Windowkind::update, 270, 110};
constexpr Windowchoice autocompletewindow{Windowkind::autocomplete, 410, 190};
}  // namespace

Windowchoice choosewindow(const std::optional<std::string> &body)
{
    if (!body)
        return errorwindow;
    return *body == versiontext ? autocompletewindow : updatewindow;
}

}  // namespace vorbix
