// The names of the window library's error codes on the start-up failure line.
#include "ui/errornames.h"

#include <string>

#include <gtest/gtest.h>

using vorbix::ui::errorname;

TEST(Errornames, EachOfTheTenCodesHasItsName)
{
    // The codes as GLFW 3.3 numbers them.
    const struct {
        int code;
        std::string name;
    } cases[] = {
        {0x00010001, "NotInitialized"},  {0x00010002, "NoCurrentContext"}, {0x00010003, "InvalidEnum"},
        {0x00010004, "InvalidValue"},    {0x00010005, "OutOfMemory"},      {0x00010006, "APIUnavailable"},
        {0x00010007, "VersionUnavailable"}, {0x00010008, "PlatformError"}, {0x00010009, "FormatUnavailable"},
        {0x0001000A, "NoWindowContext"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorname(c.code), c.name) << std::hex << c.code;
}

TEST(Errornames, OtherCodesAreUnknown)
{
    for (int code : {0, 0x00010000, 0x0001000B, -1})
        EXPECT_EQ(std::string(errorname(code)), "UnknownError") << std::hex << code;
}
