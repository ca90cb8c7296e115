// The version gate: which window the answer to the version request selects.
#pragma once

#include <optional>
#include <string>

namespace vorbix {

inline constexpr const char *versiontext = "2.2";
inline constexpr const char *versionpath = "/software/version/vorbix";

enum class Windowkind { error, update, autocomplete };

struct Windowchoice {
    Windowkind kind;
    int width, height;  // client size in screen units, before the content scale
};

// nullopt: the request failed. Otherwise the whole body, compared byte for byte, untrimmed.
Windowchoice choosewindow(const std::optional<std::string> &body);

}  // namespace vorbix
