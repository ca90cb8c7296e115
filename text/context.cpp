// The context window of the model task: built from the input, shifted by each answer, and
// named in the request path.
#include "text/context.h"

#include <array>
#include <cstddef>
#include <span>

namespace vorbix {

namespace {

constexpr char wordseparator = ' ';
constexpr std::string_view placeholder = "_";
constexpr std::string_view joiner = "_";
constexpr std::string_view pathprefix = "/ai/";
constexpr std::string_view fivewordmodel = "lorvane";
constexpr std::string_view blankpart = "_____";

// The bytes a path segment admits unescaped (RFC 3986 unreserved and sub-delimiters, ':' and '@').
// libcurl's own escaping also escapes the sub-delimiters, hence this table.
constexpr std::array<bool, 256> unescaped = [] {
    std::array<bool, 256> table{};
    for (unsigned char c = '0'; c <= '9'; ++c)
        table[c] = true;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        table[c] = true;
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        table[c] = true;
    for (unsigned char c : std::string_view("-._~!$&'()*+,;=:@"))
        table[c] = true;
    return table;
}();

// Slots 0 to 4 for the five-word model, slots 2 to 4 for every other one.
std::span<const std::string> contextpart(const Context &context, std::string_view model)
{
    const std::size_t first = model == fivewordmodel ? 0 : 2;
    return std::span<const std::string>(context).subspan(first);
}

void escape(std::string_view word, std::string &out)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (unescaped[byte]) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
}

}  // namespace

Context makecontext(std::string_view input)
{
    Context context;
    context.fill(std::string(placeholder));
    // Walk the words from the last one back, filling slots from the right; n blanks give n + 1 words.
    std::size_t end = input.size();
    for (std::size_t slot = context.size(); slot-- > 0;) {
        const std::size_t blank = end == 0 ? std::string_view::npos : input.rfind(wordseparator, end - 1);
        const std::size_t begin = blank == std::string_view::npos ? 0 : blank + 1;
        context[slot] = std::string(input.substr(begin, end - begin));
        if (blank == std::string_view::npos)
            break;
        end = blank;
    }
    return context;
}

Context shiftcontext(const Context &context, std::string_view answer)
{
    Context next;
    for (std::size_t slot = 0; slot + 1 < context.size(); ++slot)
        next[slot] = context[slot + 1];
    next.back() = std::string(answer);
    return next;
}

std::string requestpath(const Context &context, std::string_view model)
{
    std::string path;
    path += pathprefix;
    path += model;
    path += '/';
    bool firstword = true;
    for (const std::string &word : contextpart(context, model)) {
        if (!firstword)
            path += joiner;
        firstword = false;
        escape(word, path);
    }
    return path;
}

bool blankcontext(const Context &context, std::string_view model)
{
    // Compared piece by piece so that long words cost nothing.
    std::string_view rest = blankpart;
    bool firstword = true;
    for (const std::string &word : contextpart(context, model)) {
        if (!firstword) {
            if (!rest.starts_with(joiner))
                return false;
            rest.remove_prefix(joiner.size());
        }
        firstword = false;
        if (!rest.starts_with(word))
            return false;
        rest.remove_prefix(word.size());
    }
    return rest.empty();
}

}  // namespace vorbix
