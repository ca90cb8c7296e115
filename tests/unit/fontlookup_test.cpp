// Font lookup on temporary folder layouts: which path each stem finds, and which found files become fonts.
#include "app/fontlookup.h"
#include "app/fontcheck.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

using namespace vorbix;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed with all it holds.
class Folders : public ::testing::Test {
protected:
    // Empty until SetUp has made the folder. If SetUp's assertion fails, gtest skips the test body
    // but still runs TearDown, which then removes an empty path, that is, nothing.
    fs::path root;

    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer. That is why the
        // name is a std::string of its own and root is taken from it only after the call.
        std::string name = (fs::temp_directory_path() / "vorbix-fonts-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
    }
    // remove_all deletes symbolic links themselves and never goes through them, so the looping
    // links some tests make do no harm here.
    void TearDown() override { fs::remove_all(root); }

    // A path ending in "/" is a folder; any other an empty file, or a copy of `from` when given.
    void make(const std::string &relative, const fs::path &from = {})
    {
        fs::path path = root / relative;
        if (relative.ends_with('/')) {
            fs::create_directories(path);
            return;
        }
        // Creating the parents first lets a test list its entries in any order, without naming
        // folders of their own.
        fs::create_directories(path.parent_path());
        // The unnamed stream is created and closed in one statement, which leaves an empty file.
        // In the other branch copy_file throws if the target exists, so a test can't silently make
        // the same font twice.
        if (from.empty())
            std::ofstream(path, std::ios::binary);
        else
            fs::copy_file(from, path);
    }
    void write(const std::string &relative, std::string_view bytes)
    {
        fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // Binary mode and the explicit size keep zero bytes in the content. The stream is a
        // temporary, so the file is flushed and closed before the test goes on to look it up.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Both variables point into the root; the working directory is root/work.
    Fontplaces places() const { return {root / "work", (root / "win").string(), (root / "local").string()}; }
};

// The first parts, "win" and "local", are the values places() gives the two variables; the rest is
// what the lookup itself must append to each.
constexpr const char *win = "win/Fonts/";
constexpr const char *local = "local/Microsoft/Windows/Fonts/";

// Plain joining works because both folder constants end in "/". The result is relative to root, so
// it serves as an entry to make and as a wanted path alike.
std::string at(const char *folder, const std::string &name) { return folder + name; }

}  // namespace

// With the stem "Calibri", 7 bytes long, "calibri.ttf" has 4 bytes to spare, "calibrib.ttf" and
// "xcalibri.ttf" have 5 and "Calibri Light.ttf" has 10, so the first wins. "acalibri.ttf" and
// "Bcalibri.ttf" tie at 5, and 'B' (0x42) is walked before 'a' (0x61).
TEST_F(Folders, FindsTheShortestContainingNameInWalkOrder)
{
    struct Case {
        const char *name;
        std::vector<std::string> entries;
        std::string stem;
        std::string want;  // relative to the root; "" finds nothing
    } cases[] = {
        {"the name with the fewest extra bytes wins",
         {at(win, "calibrib.ttf"), at(win, "Calibri Light.ttf"), at(win, "calibri.ttf"), at(win, "xcalibri.ttf")},
         "Calibri", at(win, "calibri.ttf")},
        {"names and stem compare in lower case", {at(win, "MSYHBD.TTC"), at(win, "MSYH.TTC")}, "msyh",
         at(win, "MSYH.TTC")},
        {"a tie keeps the first in byte order, capitals before small letters",
         {at(win, "acalibri.ttf"), at(win, "Bcalibri.ttf")}, "Calibri", at(win, "Bcalibri.ttf")},
        {"a subfolder is walked where its name sorts",
         {at(win, "a/z/calibriz.ttf"), at(win, "b/calibrib.ttf"), at(win, "calibric.ttf")}, "Calibri",
         at(win, "a/z/calibriz.ttf")},
        {"a file sorting before a subfolder comes first",
         {at(win, "0calibri.ttf"), at(win, "a/calibri1.ttf")}, "Calibri", at(win, "0calibri.ttf")},
        {"only .ttf, .ttc and .otf names count",
         {at(win, "calibri.fon"), at(win, "calibri.ttf.bak"), at(win, "calibri.woff"), at(win, "calibri"),
          at(win, "xxxcalibri.OTF")},
         "Calibri", at(win, "xxxcalibri.OTF")},
        {"the extension itself is not part of the match", {at(win, "msyh.ttf"), at(win, "x.ttf")}, "ttf", ""},
        {"a folder named like a font is walked, not taken",
         {at(win, "calibri.ttf/readme.txt"), at(win, "acalibri.ttf")}, "Calibri", at(win, "acalibri.ttf")},
        {"the user's folder is searched too", {at(local, "calibri.ttf")}, "Calibri", at(local, "calibri.ttf")},
        {"a shorter name in the user's folder beats the system's best",
         {at(win, "xcalibri.ttf"), at(local, "calibri.ttf")}, "Calibri", at(local, "calibri.ttf")},
        {"a tie between the folders keeps the system's",
         {at(win, "calibri.ttf"), at(local, "calibri.otf")}, "Calibri", at(win, "calibri.ttf")},
        {"nothing contains the stem", {at(win, "arial.ttf"), at(local, "cambria.ttc")}, "Calibri", ""},
        {"the working directory's entry of exactly that name wins",
         {"work/Calibri", at(win, "calibri.ttf")}, "Calibri", "work/Calibri"},
        {"the working directory's entry may be a folder", {"work/Calibri/", at(win, "calibri.ttf")}, "Calibri",
         "work/Calibri"},
        {"the working directory's entry needs the exact name",
         {"work/calibri", "work/Calibri.ttf", at(win, "calibri.ttf")}, "Calibri", at(win, "calibri.ttf")},
        {"a name equal to the stem ends the walk even after a better candidate",
         {at(win, "X.ttf.ttf"), at(win, "x.ttf"), at(local, "x.ttf")}, "x.ttf", at(win, "x.ttf")},
        {"a name equal to the stem in the user's folder beats the system's best",
         {at(win, "X.ttf.ttf"), at(local, "x.ttf")}, "x.ttf", at(local, "x.ttf")},
    };
    for (const Case &c : cases) {
        // Files left from the case before would compete with this one's, so each case starts from
        // an empty root. The working directory is then made even when no entry lies in it, because
        // places() names it.
        fs::remove_all(root);
        fs::create_directories(root / "work");
        for (const std::string &entry : c.entries)
            make(entry);
        // Appending an empty string to root would give root with a trailing slash, not the empty
        // path that stands for "nothing found", so that case is chosen separately.
        fs::path want = c.want.empty() ? fs::path() : root / c.want;
        EXPECT_EQ(findfont(c.stem, places()), want) << c.name;
    }
}

TEST_F(Folders, UnsetVariablesMeanFoldersInTheWorkingDirectory)
{
    // Both folders must be searched here. The user's calibri.ttf beats the system's xcalibri.ttf
    // by one byte, while the two msyh.ttc tie and the system's is kept.
    make("work/Fonts/xcalibri.ttf");
    make("work/Microsoft/Windows/Fonts/calibri.ttf");
    make("work/Microsoft/Windows/Fonts/msyh.ttc");
    make("work/Fonts/msyh.ttc");
    // The process's own working directory is never changed: the empty variables have to resolve
    // against the workdir passed in.
    Fontplaces unset{root / "work", "", ""};
    EXPECT_EQ(findfont("Calibri", unset), root / "work/Microsoft/Windows/Fonts/calibri.ttf");
    EXPECT_EQ(findfont("MSYH", unset), root / "work/Fonts/msyh.ttc");
}

TEST_F(Folders, RelativeVariablesResolveAgainstTheWorkingDirectory)
{
    make("work/sys/Fonts/calibri.ttf");
    // Nothing creates the "user" folder, so this also needs a search folder that does not exist to
    // count as one without fonts.
    EXPECT_EQ(findfont("Calibri", {root / "work", "sys", "user"}), root / "work/sys/Fonts/calibri.ttf");
}

TEST_F(Folders, LinksToFoldersAreNotFollowed)
{
    // The only entry that may win, with 5 bytes beyond the stem. Following the links below would
    // turn up an elsewhere/calibri.ttf with 4, which would beat it.
    make(at(win, "sub/xcalibri.ttf"));
    make("elsewhere/calibri.ttf");
    // Two links back to the top: followed, the walk would branch without end.
    fs::create_directory_symlink(root / win, root / at(win, "loop"));
    fs::create_directory_symlink(root / win, root / at(win, "sub/loop"));
    fs::create_directory_symlink(root / "elsewhere", root / at(win, "away"));
    // By its name this link would win, but its target is a folder, so it may be neither taken nor
    // walked.
    fs::create_directory_symlink(root / "elsewhere", root / at(win, "calibri.ttf"));
    // The target does not exist; the walk must pass such a link without failing.
    fs::create_symlink(root / "missing.ttf", root / at(win, "dangling calibri.ttf"));
    EXPECT_EQ(findfont("Calibri", places()), root / at(win, "sub/xcalibri.ttf"));
}

TEST_F(Folders, LinksToFilesAreCandidates)
{
    // The target has no font extension and lies outside both font folders, so only the link's own
    // name can make it a candidate. The path returned is the link's, not the target's.
    make("store/font");
    make(at(win, "xcalibri.ttf"));
    fs::create_symlink(root / "store/font", root / at(win, "calibri.ttf"));
    EXPECT_EQ(findfont("Calibri", places()), root / at(win, "calibri.ttf"));
}

TEST_F(Folders, ProcessPlacesComeFromTheWorkingDirectoryAndTwoVariables)
{
    const char *savedwin = std::getenv("windir"), *savedlocal = std::getenv("localappdata");
    // A later setenv or unsetenv may invalidate what getenv returned, so the values are copied
    // now. After this the two pointers serve only to tell whether a variable was set at all.
    std::string keepwin = savedwin ? savedwin : "", keeplocal = savedlocal ? savedlocal : "";

    setenv("windir", "C:\\Windows", 1);
    setenv("localappdata", "/home/u/AppData/Local", 1);
    // Environment names differ by case here. This one stays set while windir is removed below, so
    // a lookup that fell back to it would return "upper" instead of "".
    setenv("WINDIR", "upper", 1);
    Fontplaces set = processfontplaces();
    EXPECT_EQ(set.workdir, fs::current_path());
    // The value comes back byte for byte: no backslash is turned round and no path is checked for
    // existence.
    EXPECT_EQ(set.windir, "C:\\Windows");
    EXPECT_EQ(set.localappdata, "/home/u/AppData/Local");

    unsetenv("windir");
    unsetenv("localappdata");
    Fontplaces unset = processfontplaces();
    EXPECT_EQ(unset.windir, "");
    EXPECT_EQ(unset.localappdata, "");

    unsetenv("WINDIR");
    // Testing the pointer, not the copy, keeps apart a variable that was unset and one that was
    // set to an empty string.
    if (savedwin)
        setenv("windir", keepwin.c_str(), 1);
    if (savedlocal)
        setenv("localappdata", keeplocal.c_str(), 1);
}

TEST_F(Folders, LookupReadsEveryStemInOrder)
{
    // The files are spread over both folders, so the order checked below, Calibri, MSYH, MSGOTHIC,
    // has to come from the list of stems and not from the place of a file.
    make(at(win, "calibri.ttf"), VORBIX_LATINFONT);
    make(at(local, "msyh.ttc"), VORBIX_CJKFONT);
    make(at(win, "msgothic.ttc"), VORBIX_CJKFONT);
    std::vector<Fontfile> fonts = lookupfonts(places());
    // Fatal, because the lines after it index the vector.
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].stem, "Calibri");
    EXPECT_EQ(fonts[0].path, root / at(win, "calibri.ttf"));
    EXPECT_EQ(fonts[0].data, readfont(VORBIX_LATINFONT).value());
    EXPECT_EQ(fonts[1].stem, "MSYH");
    EXPECT_EQ(fonts[1].path, root / at(local, "msyh.ttc"));
    EXPECT_EQ(fonts[1].data, readfont(VORBIX_CJKFONT).value());
    EXPECT_EQ(fonts[2].stem, "MSGOTHIC");
    EXPECT_EQ(fonts[2].path, root / at(win, "msgothic.ttc"));
}

TEST_F(Folders, OnlyTheSecondStemFound)
{
    make(at(win, "msyh.ttc"), VORBIX_CJKFONT);
    std::vector<Fontfile> fonts = lookupfonts(places());
    // A stem without a font leaves no gap: MSYH moves up to index 0. An entry has to be recognised
    // by its stem, never by its position.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].stem, "MSYH");
}

TEST_F(Folders, FoundEntriesThatAreNotLoadableFontsAreSkipped)
{
    // value() throws if the font can't be read, so a missing test font shows up here and not as a
    // skipped entry.
    std::vector<unsigned char> latin = readfont(VORBIX_LATINFONT).value();
    // The first 2000 bytes keep a genuine font beginning, so looking at the opening bytes alone is
    // not enough to reject it.
    std::string head(latin.begin(), latin.begin() + 2000);
    struct Case {
        const char *name;
        std::string calibri;  // "/" a folder, else the file's bytes
    } cases[] = {
        {"a folder", "/"},
        {"an empty file", ""},
        {"a few bytes", std::string("\0\1\0\0", 4)},
        {"a text", "not a font at all, only words in a file"},
        {"a font cut short", head},
    };
    // Each bad entry is work/Calibri, since an entry of exactly the stem's name in the working
    // directory is found whatever it holds. The good MSYH beside it shows that a skipped entry
    // does not end the lookup.
    for (const Case &c : cases) {
        fs::remove_all(root);
        make(at(local, "msyh.ttc"), VORBIX_CJKFONT);
        if (c.calibri == "/")
            make("work/Calibri/");
        else
            write("work/Calibri", c.calibri);
        std::vector<Fontfile> fonts = lookupfonts(places());
        ASSERT_EQ(fonts.size(), 1u) << c.name;
        EXPECT_EQ(fonts[0].stem, "MSYH") << c.name;
    }
}

TEST_F(Folders, FilesAboveTheLimitAreSkippedUnread)
{
    // Each begins with a whole font, so read whole it would load. Sparse: no test writes gigabytes.
    struct Case {
        const char *name;
        // Wide enough for the last case: 1 << 31 is 2147483648, one more than the largest 32-bit
        // int, so a size narrowed to int would turn negative and slip under the limit.
        std::uintmax_t size;
        bool taken;
    } cases[] = {
        {"exactly the limit", fontlimit, true},
        {"one byte more", fontlimit + 1, false},
        {"more than an int holds", std::uintmax_t(1) << 31, false},
    };
    for (const Case &c : cases) {
        fs::remove_all(root);
        make(at(local, "msyh.ttc"), VORBIX_CJKFONT);
        make("work/Calibri", VORBIX_LATINFONT);
        // Growing a file this way fills it with zero bytes after the copied font. This needs
        // fontlimit to be at least the font's size, or the copy would be cut.
        fs::resize_file(root / "work/Calibri", c.size);
        std::vector<Fontfile> fonts = lookupfonts(places());
        ASSERT_EQ(fonts.size(), c.taken ? 2u : 1u) << c.name;
        // Calibri comes before MSYH when it is taken, so MSYH is last in either case.
        EXPECT_EQ(fonts.back().stem, "MSYH") << c.name;
        if (c.taken) {
            // The padding is kept: the data is the whole file, not just the part that the font
            // uses.
            EXPECT_EQ(fonts[0].data.size(), c.size) << c.name;
        }
    }
}

TEST_F(Folders, NothingFoundGivesNoFonts)
{
    // A whole, loadable font whose name contains none of the stems. The lookup must give an empty
    // list and not fall back on whatever font is there.
    make(at(win, "arial.ttf"), VORBIX_LATINFONT);
    EXPECT_TRUE(lookupfonts(places()).empty());
}
