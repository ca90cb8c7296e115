// Cutting long wrapped labels at Dear ImGui's own line starts, again only where the text changed.
#include "ui/textpieces.h"

#include <algorithm>

#include "text/utf8.h"

namespace vorbix::ui {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string_view> wrappieces(std::string_view text, const Lineend &lineend, std::size_t maxbytes)
{
    Piecelayout layout(maxbytes);
    layout.update(text, 0, 0, lineend);
    std::vector<std::string_view> out;
    for (const Piecelayout::Piece &piece : layout.pieces())
        out.push_back(text.substr(piece.begin, piece.end - piece.begin));
    return out;
}

void Piecelayout::clear()
{
    segments.clear();
    lastsegment.clear();
    cut.clear();
    finals.clear();
    finalpieces = 0;
}

std::size_t Piecelayout::update(std::string_view text, std::size_t same, std::size_t stable, const Lineend &lineend)
{
    // The lines found in bytes this text does not share are found again.
    auto unshared = std::upper_bound(finals.begin(), finals.end(), same,
                                     [](std::size_t bytes, const Final &f) { return bytes < f.within; });
    finals.erase(unshared, finals.end());
    const std::size_t finalsegments = finals.empty() ? 0 : finals.back().segments;
    segments.resize(finalsegments);
    while (finalpieces > 0 && lastsegment[finalpieces - 1] + 1 >= finalsegments)
        --finalpieces;
    const std::size_t kept = finalpieces;
    if (text.size() <= maxbytes) {
        clear();
        cut.push_back({0, text.size()});
        return 0;
    }
    findlines(text, stable, lineend);
    group(text);
    return kept;
}

// The drawn lines after the last final one, as segments; a segment ends after a line feed or at a wrap.
// A line whose end is found within the stable bytes, with its skipped blanks, is the same in every text
// that keeps them: it becomes final.
void Piecelayout::findlines(std::string_view text, std::size_t stable, const Lineend &lineend)
{
    bool final = true;
    std::size_t pos = finals.empty() ? 0 : finals.back().next;
    while (pos < text.size()) {
        std::size_t eol = 0;
        if (final && pos < stable) {
            eol = lineend(pos, stable);
            final = eol < stable;
        } else {
            final = false;
        }
        if (!final)
            eol = lineend(pos, text.size());
        if (eol <= pos)
            eol = pos + 1;  // nothing fits: Dear ImGui draws one byte's worth anyway
        if (eol > text.size())
            eol = text.size();
        const std::size_t begin = pos;
        std::size_t start = pos;
        for (std::size_t p = pos; p < eol; ++p)
            if (text[p] == '\n') {
                segments.push_back({start, p + 1});
                start = p + 1;
            }
        if (start < eol)
            segments.push_back({start, eol});
        pos = eol;
        // Dear ImGui skips the blanks and one line feed that follow a wrap.
        while (pos < text.size() && blank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        // The skip looked at the byte where it stopped.
        final = final && pos < stable;
        if (final) {
            finals.push_back({segments.size(), begin, eol, pos, stable});
            narrow(lineend);
        }
    }
}

// The line before the last final one was found within all the stable bytes of its text; it holds in
// fewer when its search ends as early within the bytes up to the end of the line after it. Then a text
// shortened at its end keeps it too.
void Piecelayout::narrow(const Lineend &lineend)
{
    if (finals.size() < 2)
        return;
    Final &line = finals[finals.size() - 2];
    const std::size_t limit = finals.back().end;
    const std::size_t floor = finals.size() > 2 ? finals[finals.size() - 3].within : 0;
    if (limit >= line.within || line.next >= limit)
        return;
    std::size_t eol = lineend(line.begin, limit);
    if (eol >= limit)
        return;
    if (eol <= line.begin)
        eol = line.begin + 1;
    if (eol == line.end)
        line.within = std::max(limit, floor);
}

// Pieces of whole segments from the last final piece on; a segment longer than a piece is cut at
// character boundaries.
void Piecelayout::group(std::string_view text)
{
    cut.resize(finalpieces);
    lastsegment.resize(finalpieces);
    std::size_t i = finalpieces == 0 ? 0 : lastsegment.back() + 1;
    while (i < segments.size()) {
        const Segment s = segments[i];
        if (s.end - s.begin > maxbytes) {
            std::size_t begin = s.begin;
            while (s.end - begin > maxbytes) {
                std::size_t end = begin;
                while (end < s.end) {
                    std::size_t len = utf8::next(text, end).length;
                    if (end + len - begin > maxbytes)
                        break;
                    end += len;
                }
                if (end == begin)
                    end = begin + utf8::next(text, begin).length;
                cut.push_back({begin, end});
                lastsegment.push_back(i);
                begin = end;
            }
            cut.push_back({begin, s.end});
            lastsegment.push_back(i);
            ++i;
            continue;
        }
        std::size_t end = s.end;
        for (++i; i < segments.size() && segments[i].end - s.begin <= maxbytes; ++i)
            end = segments[i].end;
        cut.push_back({s.begin, end});
        lastsegment.push_back(i - 1);
    }
    // A piece stays once the segment after it, which ended it, is final too.
    const std::size_t finalsegments = finals.empty() ? 0 : finals.back().segments;
    while (finalpieces < cut.size() && lastsegment[finalpieces] + 1 < finalsegments)
        ++finalpieces;
}

}  // namespace vorbix::ui
