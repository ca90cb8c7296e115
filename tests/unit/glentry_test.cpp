// Tests of the OpenGL 3.2 core-profile name list and of firstmissing with an injected lookup.
#include "platform/glentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Elements of type string_view make the sort check, the search and the equality test below compare
// text, not pointers. They own nothing and stay valid only as long as the listed strings do.
std::vector<std::string_view> names()
{
    const auto list = vorbix::gl32functions();
    return {list.begin(), list.end()};
}

bool listed(std::string_view name)
{
    const auto list = names();
    // A binary search is right only on a sorted list; on an unsorted one it could miss a name that
    // is there. The tests using this therefore rest on the sortedness test below.
    return std::binary_search(list.begin(), list.end(), name);
}

// A lookup that finds every name but the given ones.
vorbix::Gllookup lookupwithout(std::set<std::string> missing)
{
    // The set moves into the returned function, which therefore owns it and can outlive this call.
    return [missing = std::move(missing)](const char *name) -> void * {
        // Gives a non-null address to stand for a found function. Nothing calls it; only null or
        // not null counts.
        static int found;
        return missing.count(name) ? nullptr : &found;
    };
}

TEST(Gl32functions, SortedBytewiseWithoutRepeats)
{
    const auto list = names();
    // Fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(list.empty());
    // string_view compares as unsigned bytes, the order a C strcmp gives.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    // Comparing neighbours is enough, since sorting brings equal names together.
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    EXPECT_EQ(list.front(), "glActiveTexture");
    EXPECT_EQ(list.back(), "glWaitSync");
}

TEST(Gl32functions, HoldsCoreCommandsOfEveryVersionUpTo32)
{
    for (const char *name : {"glClear", "glDrawElements", "glTexImage2D", "glViewport",                // 1.0, 1.1
                             "glDrawRangeElements", "glActiveTexture", "glBlendFuncSeparate",          // 1.2 to 1.4
                             "glBufferData", "glCreateShader", "glVertexAttribPointer",                // 1.5, 2.0
                             "glUniformMatrix2x3fv", "glGetStringi", "glBindVertexArray",              // 2.1, 3.0
                             "glMapBufferRange", "glUniformBlockBinding", "glDrawArraysInstanced",     // 3.0, 3.1
                             "glFenceSync", "glTexImage2DMultisample", "glDrawElementsBaseVertex"}) {  // 3.2
        EXPECT_TRUE(listed(name)) << name;
    }
}

TEST(Gl32functions, LeavesOutRemovedAndLaterCommands)
{
    // Removed from the core profile by 3.2, including glGetPointerv, which only 4.3 brings back.
    for (const char *name :
         {"glBegin", "glEnd", "glVertex3f", "glColor4f", "glNewList", "glLoadIdentity", "glMatrixMode", "glPushMatrix",
          "glTexEnvi", "glRectf", "glVertexPointer", "glClientActiveTexture", "glGetPointerv",
          // From 3.3 on, and an extension's name.
          "glBindSampler", "glVertexAttribDivisor", "glQueryCounter", "glGenVertexArraysAPPLE"}) {
        EXPECT_FALSE(listed(name)) << name;
    }
}

struct Missingcase {
    const char *what;
    // An empty set is a lookup that finds everything, for which the expected result is an empty
    // string.
    std::set<std::string> missing;
    std::string expected;
};

// gtest finds this by the argument's type, so it must stay in the same namespace as Missingcase.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Missingcase &c, std::ostream *os) { *os << c.what; }

class Firstmissing : public ::testing::TestWithParam<Missingcase> {};

TEST_P(Firstmissing, NamesTheAlphabeticallyFirstMissingFunction)
{
    EXPECT_EQ(vorbix::firstmissing(lookupwithout(GetParam().missing)), GetParam().expected);
}

// With glViewport, glGetStringi and glClear missing, the answer is glClear, as 'C' sorts before
// 'G' and 'V'. glBegin is not in the list, so it is never asked for and its absence goes
// unreported. The lambda at the end turns `what` into the test's name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Firstmissing,
    ::testing::Values(Missingcase{"AllFound", {}, ""}, Missingcase{"OneMissing", {"glFenceSync"}, "glFenceSync"},
                      // Asked in another order, the lookup must still report by name order.
                      Missingcase{"SeveralMissing", {"glViewport", "glGetStringi", "glClear"}, "glClear"},
                      Missingcase{"FirstName", {"glActiveTexture"}, "glActiveTexture"},
                      Missingcase{"LastName", {"glWaitSync"}, "glWaitSync"},
                      Missingcase{"UnknownNamesIgnored", {"glBegin", "glBindSampler"}, ""}),
    [](const ::testing::TestParamInfo<Missingcase> &info) { return std::string(info.param.what); });

TEST(Firstmissing, AsksForEveryNameWhenAllAreFound)
{
    std::vector<std::string> asked;
    const std::string result = vorbix::firstmissing([&](const char *name) -> void * {
        static int found;
        // Copied into a string, so the record doesn't depend on how long the pointer stays valid.
        asked.emplace_back(name);
        return &found;
    });
    EXPECT_EQ(result, "");
    const auto list = names();
    // Given both ends of both ranges, std::equal compares lengths too, so a name skipped, repeated
    // or asked out of order fails.
    EXPECT_TRUE(std::equal(asked.begin(), asked.end(), list.begin(), list.end()));
}

}  // namespace
