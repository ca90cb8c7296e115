// Fuzz target: the context window and request path over arbitrary input texts and answers.
#include "text/context.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

using namespace vorbix;

namespace {

// Drives the context window and the request path with random text and aborts on the first broken
// rule. A run picks a model, builds a window from an input, then shifts in answers one at a time,
// each new window derived from the one before. The initial window is compared with its input; the
// path is rebuilt and decoded for every window. Near-miss model names test that the match is
// exact.
constexpr std::string_view models[] = {"oru", "vusk", "lorvane", "Lorvane", "lorvan", "lorvanes"};
constexpr int maxanswers = 40;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

int hexvalue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;  // lower-case hex is a fault too
}

// '%' and '/' are not in the set, so a word that holds either must reach the path escaped.
bool admitted(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

// The path names the context part exactly: pure ASCII, the fixed head, and escapes that undo to
// the words joined by "_".
void checkpath(const Context &context, std::string_view model)
{
    const std::string path = requestpath(context, model);
    for (char c : path)
        check(static_cast<unsigned char>(c) < 0x80);
    const std::string head = "/ai/" + std::string(model) + "/";
    check(path.starts_with(head));

    std::string unescaped;
    const std::string_view rest = std::string_view(path).substr(head.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            check(i + 2 < rest.size());
            const int high = hexvalue(rest[i + 1]);
            const int low = hexvalue(rest[i + 2]);
            check(high >= 0 && low >= 0);
            const auto byte = static_cast<unsigned char>(high * 16 + low);
            check(!admitted(byte));  // an admitted byte is never escaped
            unescaped += static_cast<char>(byte);
            i += 2;
        } else {
            check(admitted(static_cast<unsigned char>(rest[i])));
            unescaped += rest[i];
        }
    }

    std::string joined;
    // Every model but the exact "lorvane" sends the window without its two oldest slots.
    const std::size_t firstslot = model == "lorvane" ? 0 : 2;
    for (std::size_t slot = firstslot; slot < context.size(); ++slot) {
        if (slot != firstslot)
            joined += '_';
        joined += context[slot];
    }
    check(unescaped == joined);
    check(blankcontext(context, model) == (joined == "_____"));
    // '_' is never escaped, so the raw path text must give the same verdict as the decoded words.
    // Three slots of "_" joined by "_" make the five underscores.
    check(blankcontext(context, model) == (rest == "_____"));
}

// The window holds the input's last five words, filled from the right with "_".
void checkwindow(const Context &context, std::string_view input)
{
    std::size_t blanks = 0;
    for (char c : input)
        blanks += c == ' ';
    // Each extra space makes an empty word: "a  b" has two spaces, so three words, the middle one
    // empty. Empty input still counts as one word.
    const std::size_t words = blanks + 1 < context.size() ? blanks + 1 : context.size();
    const std::size_t first = context.size() - words;
    for (std::size_t slot = 0; slot < first; ++slot)
        check(context[slot] == "_");
    std::string tail;
    for (std::size_t slot = first; slot < context.size(); ++slot) {
        if (slot != first)
            tail += ' ';
        tail += context[slot];
    }
    check(input.ends_with(tail));
    // The tail must begin at a word's start, not inside a word. The size test comes first because
    // a tail as long as the input has no byte before it.
    check(input.size() == tail.size() || input[input.size() - tail.size() - 1] == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const std::string_view model = provider.PickValueInArray(models);
    const std::string input = provider.ConsumeRandomLengthString();

    Context context = makecontext(input);
    checkwindow(context, input);
    checkpath(context, model);
    // Stops once the data runs out, as further answers would all be empty.
    for (int i = 0; i < maxanswers && provider.remaining_bytes() > 0; ++i) {
        const std::string answer = provider.ConsumeRandomLengthString();
        const Context next = shiftcontext(context, answer);
        for (std::size_t slot = 0; slot + 1 < next.size(); ++slot)
            check(next[slot] == context[slot + 1]);
        check(next.back() == answer);
        context = next;
        checkpath(context, model);
    }
    return 0;
}
