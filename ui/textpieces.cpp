// Cutting long wrapped labels at Dear ImGui's own line starts.
#include "ui/textpieces.h"

#include "text/utf8.h"

namespace vorbix::ui {

namespace {

struct Segment {
    std::size_t begin, end;  // drawn bytes
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// The drawn lines of the text as segments; a segment ends after a line feed or at a wrap.
std::vector<Segment> segments(std::string_view text, const Lineend &lineend)
{
    std::vector<Segment> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = lineend(pos);
        if (eol <= pos)
            eol = pos + 1;  // nothing fits: Dear ImGui draws one byte's worth anyway
        if (eol > text.size())
            eol = text.size();
        std::size_t start = pos;
        for (std::size_t p = pos; p < eol; ++p)
            if (text[p] == '\n') {
                out.push_back({start, p + 1});
                start = p + 1;
            }
        if (start < eol)
            out.push_back({start, eol});
        pos = eol;
        // Dear ImGui skips the blanks and one line feed that follow a wrap.
        while (pos < text.size() && blank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return out;
}

// Cuts a stretch with no line start in it at character boundaries.
void cutlong(std::string_view text, Segment s, std::size_t maxbytes, std::vector<std::string_view> &out)
{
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
        out.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    out.push_back(text.substr(begin, s.end - begin));
}

}  // namespace

std::vector<std::string_view> wrappieces(std::string_view text, const Lineend &lineend, std::size_t maxbytes)
{
    std::vector<std::string_view> out;
    if (text.size() <= maxbytes) {
        out.push_back(text);
        return out;
    }
    std::vector<Segment> segs = segments(text, lineend);
    std::size_t i = 0;
    while (i < segs.size()) {
        if (segs[i].end - segs[i].begin > maxbytes) {
            cutlong(text, segs[i], maxbytes, out);
            ++i;
            continue;
        }
        std::size_t begin = segs[i].begin, end = segs[i].end;
        for (++i; i < segs.size() && segs[i].end - begin <= maxbytes; ++i)
            end = segs[i].end;
        out.push_back(text.substr(begin, end - begin));
    }
    return out;
}

}  // namespace vorbix::ui
