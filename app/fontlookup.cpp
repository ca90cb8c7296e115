// Finding the system fonts by file-name stems in the working directory and the two font folders.
#include "app/fontlookup.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>

#include "app/fontcheck.h"

namespace vorbix {

namespace fs = std::filesystem;

namespace {

constexpr const char *fontextensions[] = {".ttf", ".ttc", ".otf"};
constexpr std::size_t extensionlength = 4;

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name as UTF-8 bytes, the order and the lengths the lookup goes by.
std::string bytes(const fs::path &name)
{
    std::u8string text = name.u8string();
    return std::string(text.begin(), text.end());
}

bool fontname(std::string_view name)
{
    if (name.size() <= 3)
        return false;
    return std::any_of(std::begin(fontextensions), std::end(fontextensions),
                       [&](std::string_view ext) { return name.ends_with(ext); });
}

struct Best {
    fs::path path;
    std::size_t score = 0;
};

// One folder's walk: depth-first, the entries of each folder in byte order of their names. A link to a
// folder is not followed, so a link cycle cannot keep the walk going.
class Walk {
public:
    Walk(std::string stem, Best &best) : stem(std::move(stem)), best(best) {}

    std::optional<fs::path> exact;

    void folder(const fs::path &dir)
    {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec)
            return;
        struct Named {
            std::string name;
            fs::directory_entry entry;
        };
        std::vector<Named> entries;
        for (fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            entries.push_back({bytes(it->path().filename()), *it});
        }
        std::sort(entries.begin(), entries.end(), [](const Named &a, const Named &b) { return a.name < b.name; });
        for (const Named &named : entries) {
            visit(named.name, named.entry);
            if (exact)
                return;
        }
    }

private:
    std::string stem;  // lower case
    Best &best;

    void visit(const std::string &filename, const fs::directory_entry &entry)
    {
        std::error_code ec;
        bool link = entry.is_symlink(ec);
        if (ec)
            return;
        fs::file_status target = entry.status(ec);
        if (ec)
            return;  // a dangling link or an entry that cannot be read
        if (fs::is_directory(target)) {
            if (!link)
                folder(entry.path());
            return;
        }
        std::string name = lower(filename);
        if (!fontname(name))
            return;
        if (name == stem) {
            exact = entry.path();
            return;
        }
        std::string_view bare = std::string_view(name).substr(0, name.size() - extensionlength);
        if (bare.find(stem) == std::string_view::npos)
            return;
        std::size_t score = bare.size() - stem.size();
        if (best.path.empty() || score < best.score)
            best = {entry.path(), score};
    }
};

}  // namespace

Fontplaces processfontplaces()
{
    auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::error_code ec;
    return {fs::current_path(ec), variable("windir"), variable("localappdata")};
}

fs::path findfont(const std::string &stem, const Fontplaces &places)
{
    std::error_code ec;
    fs::path own = places.workdir / stem;
    if (fs::exists(own, ec))
        return own;

    // An unset variable is empty, so its font folder is relative to the working directory.
    const fs::path folders[] = {
        places.workdir / fs::path(places.windir) / "Fonts",
        places.workdir / fs::path(places.localappdata) / "Microsoft" / "Windows" / "Fonts",
    };
    Best best;
    for (const fs::path &folder : folders) {
        Walk walk(lower(stem), best);
        walk.folder(folder);
        if (walk.exact)
            return *walk.exact;
    }
    return best.path;
}

std::vector<Fontfile> lookupfonts(const Fontplaces &places)
{
    std::vector<Fontfile> fonts;
    for (const char *stem : fontstems) {
        fs::path path = findfont(stem, places);
        if (path.empty())
            continue;
        std::optional<std::vector<unsigned char>> data = readfont(path);
        if (!data || !loadable(*data))
            continue;
        fonts.push_back({stem, path, std::move(*data)});
    }
    return fonts;
}

}  // namespace vorbix
