// The context window of the model task: the last five words seen, and the request path
// that names them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vorbix {

// Slot 0 holds the oldest word, slot 4 the newest; an empty slot holds "_".
using Context = std::array<std::string, 5>;

Context makecontext(std::string_view input);
Context shiftcontext(const Context &context, std::string_view answer);
// "/ai/" + model + "/" + the context part, each word escaped for a URL path; always ASCII.
std::string requestpath(const Context &context, std::string_view model);
// True when the unescaped context part is exactly "_____": there is nothing to ask.
bool blankcontext(const Context &context, std::string_view model);

}  // namespace vorbix
