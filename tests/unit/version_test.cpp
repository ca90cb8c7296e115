// The version gate: the whole body, byte for byte, decides the window.
#include "app/version.h"

#include <gtest/gtest.h>

using namespace vorbix;

// Runs choosewindow over a table of response bodies and checks the kind and size of the window it
// returns. Only the exact text 2.2 gives autocomplete, a missing body gives error, and the other
// listed bodies, the empty one included, give update.
TEST(Version, ChoosesTheWindowFromTheWholeBody)
{
    struct Case {
        std::optional<std::string> body;
        Windowkind kind;
        int width, height;
    } cases[] = {
        {std::nullopt, Windowkind::error, 210, 75},
        {"2.2", Windowkind::autocomplete, 410, 190},
        {"2.2\n", Windowkind::update, 270, 110},
        {" 2.2", Windowkind::update, 270, 110},
        {"2.20", Windowkind::update, 270, 110},
        {"", Windowkind::update, 270, 110},
        {"2.3", Windowkind::update, 270, 110},
        {std::string("2.2\0", 4), Windowkind::update, 270, 110},
        {"<html><body>Not Found</body></html>", Windowkind::update, 270, 110},
    };
    for (const auto &c : cases) {
        Windowchoice choice = choosewindow(c.body);
        // The check keeps a failure message from dereferencing an empty optional.
        EXPECT_EQ(choice.kind, c.kind) << (c.body ? *c.body : "(failed)");
        EXPECT_EQ(choice.width, c.width);
        EXPECT_EQ(choice.height, c.height);
    }
}
