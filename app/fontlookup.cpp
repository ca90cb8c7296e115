// Finding the system fonts by file-name stems in the working directory and the two font folders,
// and reading the found files, keeping only those Dear ImGui can load.
#include "app/fontlookup.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <stb_truetype.h>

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

// The bytes of a regular file; nothing for a folder, a device or a file that cannot be read.
std::optional<std::vector<unsigned char>> readfile(const fs::path &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0)
        return std::nullopt;
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char *>(data.data()), size))
        return std::nullopt;
    return data;
}

std::uint32_t big32(const std::vector<unsigned char> &d, std::size_t at)
{
    return std::uint32_t(d[at]) << 24 | std::uint32_t(d[at + 1]) << 16 | std::uint32_t(d[at + 2]) << 8 | d[at + 3];
}

// stb_truetype trusts every offset it reads; the face's table directory and the tables it lists must lie
// inside the bytes, or a file cut short is read past its end.
bool tableswithin(const std::vector<unsigned char> &data, std::size_t offset)
{
    constexpr std::size_t header = 12, record = 16;
    if (offset > data.size() || data.size() - offset < header)
        return false;
    std::size_t tables = std::size_t(data[offset + 4]) << 8 | data[offset + 5];
    if ((data.size() - offset - header) / record < tables)
        return false;
    for (std::size_t i = 0; i < tables; ++i) {
        std::size_t at = offset + header + i * record;
        std::uint64_t start = big32(data, at + 8), length = big32(data, at + 12);
        if (start + length > data.size())
            return false;
    }
    return true;
}

// The check Dear ImGui's build makes (face 0 of the file, then stb_truetype's init), which aborts there.
bool loadable(const std::vector<unsigned char> &data)
{
    constexpr std::size_t collectionheader = 16;  // tag, version, face count, first face's offset
    if (data.size() < collectionheader)
        return false;
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !tableswithin(data, std::size_t(offset)))
        return false;
    stbtt_fontinfo info;
    return stbtt_InitFont(&info, data.data(), offset) != 0;
}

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
        std::optional<std::vector<unsigned char>> data = readfile(path);
        if (!data || !loadable(*data))
            continue;
        fonts.push_back({stem, path, std::move(*data)});
    }
    return fonts;
}

}  // namespace vorbix
