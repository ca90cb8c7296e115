// Splitting a long wrapped text into pieces that Dear ImGui draws one after another exactly as it
// would draw the whole: one draw of more than about 16,000 glyphs overflows its 16-bit indices.
// The split is kept between texts, so a text that grows at its end is split only where it grew.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vorbix::ui {

inline constexpr std::size_t piecebytes = 8000;

// Where Dear ImGui ends the wrapped line that starts at begin (its word wrap) when the text ends at
// end, as an offset into the text; end when the rest fits.
using Lineend = std::function<std::size_t(std::size_t begin, std::size_t end)>;

// Pieces of at most maxbytes bytes, each beginning where a drawn line begins: after a line feed
// or after the blanks that the word wrap skips. Whatever lies between two pieces is what the
// wrap skips anyway. Valid UTF-8 in, whole characters in every piece.
std::vector<std::string_view> wrappieces(std::string_view text, const Lineend &lineend,
                                         std::size_t maxbytes = piecebytes);

// The pieces of the last text given, as byte offsets.
class Piecelayout {
public:
    struct Piece {
        std::size_t begin, end;
    };

    explicit Piecelayout(std::size_t maxbytes = piecebytes) : maxbytes(maxbytes) {}

    // Splits text as wrappieces does. same: how many first bytes it shares with the last text given;
    // stable: how many first bytes stay as they are while it only grows at its end. A line found
    // within the stable bytes of a text is kept while later texts share those bytes, so growing at
    // the end and shortening from it redo only the last lines. Gives how many first pieces are
    // unchanged since the last call.
    std::size_t update(std::string_view text, std::size_t same, std::size_t stable, const Lineend &lineend);
    // Forgets everything: the next update splits from the start (another wrap width or font).
    void clear();

    const std::vector<Piece> &pieces() const { return cut; }

private:
    struct Segment {
        std::size_t begin, end;  // drawn bytes
    };

    void findlines(std::string_view text, std::size_t stable, const Lineend &lineend);
    void narrow(const Lineend &lineend);
    void group(std::string_view text);

    // A line found within the first bytes of a text, which every text that shares them has too.
    struct Final {
        std::size_t segments;    // the segments up to its end
        std::size_t begin, end;  // of the line
        std::size_t next;        // where the line after it begins
        std::size_t within;      // the bytes it was found in, no fewer than those of the lines before
    };

    std::size_t maxbytes;
    std::vector<Segment> segments;
    std::vector<std::size_t> lastsegment;  // per piece
    std::vector<Piece> cut;
    std::vector<Final> finals;    // in text order, so their bytes only grow
    std::size_t finalpieces = 0;  // pieces made of final segments only, followed by a final one
};

}  // namespace vorbix::ui
