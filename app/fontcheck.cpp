// Reading font files within the size limit, and the TrueType checks that keep a file Dear ImGui's
// builder would abort on out of the font list.
#include "app/fontcheck.h"

#include <fstream>
#include <system_error>

#include <stb_truetype.h>

namespace vorbix {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

std::optional<std::vector<unsigned char>> readfont(const fs::path &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > fontlimit)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Read at most the size seen, however the file changes meanwhile.
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return data;
}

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

}  // namespace vorbix
