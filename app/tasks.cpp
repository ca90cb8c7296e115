// The background tasks: askmodel types the input and the model's answers, clearoutput erases the
// output from its end, stoploop asks the running task to end; starttask runs one on its own thread.
#include "app/tasks.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "text/context.h"
#include "text/utf8.h"

namespace vorbix {

namespace {

constexpr int echopause = 40;            // ms after each echoed character of the input
constexpr int cyclelimit = 30;           // requests per task, at most
constexpr std::size_t answerspan = 250;  // ms; each character of an answer pauses this / its bytes, rounded down
constexpr const char *answerblank = " ";
constexpr const char *failuremessage = "HTTP connection error.";
constexpr const char *errormarker = "ERROR";
constexpr const char *endanswer = "END";
constexpr int clearpause = 20;  // ms after each removed character

// Types text one decoded character at a time, so bad bytes reach the output as U+FFFD; a stop
// seen before a character leaves the rest untyped.
void type(const Taskenv &env, std::string_view text, int delay)
{
    for (std::size_t pos = 0; pos < text.size();) {
        if (env.state.stopping())
            return;
        const utf8::Step step = utf8::next(text, pos);
        env.state.appendoutput(utf8::encode(step.codepoint));
        env.redraw();
        if (delay > 0)
            env.pause(delay);
        pos += step.length;
    }
}

int answerdelay(std::string_view answer) { return answer.empty() ? 0 : static_cast<int>(answerspan / answer.size()); }

bool lastanswer(std::string_view answer)
{
    return answer.find(errormarker) != std::string_view::npos || answer == endanswer;
}

// The flags are free before the frame that shows the message, so a click there works.
void failrequest(const Taskenv &env)
{
    env.state.replaceoutput(failuremessage);
    env.state.endtask();
    env.redraw();
}

void askcycles(const Taskenv &env, const std::string &input, const std::string &model)
{
    State &state = env.state;
    Context context = makecontext(input);
    // Only now: a stop requested before this task held the flag is not meant for it.
    state.clearstop();
    state.replaceoutput("");
    // A stop seen here ends the task at the check before the first request.
    type(env, input, echopause);

    for (int cycle = 0; cycle < cyclelimit && !state.stopping(); ++cycle) {
        if (blankcontext(context, model))
            break;
        const std::optional<std::string> answer = env.http.get(env.origin + requestpath(context, model));
        if (!answer) {
            failrequest(env);
            return;
        }
        context = shiftcontext(context, *answer);
        state.appendoutput(answerblank);
        // The end test also runs when the typing was left at a stop.
        type(env, *answer, answerdelay(*answer));
        if (lastanswer(*answer))
            break;
    }
    state.endtask();
}

}  // namespace

void askmodel(const Taskenv &env, std::string input, std::string model)
{
    if (!env.state.takebusy())
        return;
    try {
        askcycles(env, input, model);
    } catch (const std::bad_alloc &) {
        // An answer too large to hold, in the context, the request path or the output, fails the request.
        failrequest(env);
    }
}

void clearoutput(const Taskenv &env)
{
    State &state = env.state;
    if (!state.takebusy())
        return;
    // The stop flag is deliberately left as found: a stop requested while idle makes this Clear remove nothing.
    const std::size_t characters = utf8::count(state.copyoutput());
    for (std::size_t step = 0; step < characters && !state.stopping(); ++step) {
        if (!state.shortenoutput())
            break;
        env.redraw();
        env.pause(clearpause);
    }
    state.endtask();
}

void stoploop(const Taskenv &env) { env.state.requeststop(); }

bool starttask(std::function<void()> body)
{
    try {
        // Nothing joins a task: the program may exit while one still waits or types.
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

}  // namespace vorbix
