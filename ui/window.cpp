// The master window over GLFW, OpenGL 3.3 and Dear ImGui's GLFW and OpenGL 3 back ends: making
// it, the frame loop with its pacing and waiting, the redraw request, and the release.
#include "ui/window.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "platform/glentry.h"
#include "ui/centring.h"
#include "ui/errornames.h"
#include "ui/glyphs.h"
#include "ui/pacing.h"
#include "ui/widgetindex.h"

namespace vorbix::ui {

namespace {

constexpr const char *glslversion = "#version 150";
constexpr int setupfailure = 2;

// The few OpenGL calls made outside the renderer, looked up once the context is current.
using Glviewport = void (*)(int, int, int, int);
using Glclearcolor = void (*)(float, float, float, float);
using Glclear = void (*)(unsigned int);
constexpr unsigned int glcolorbufferbit = 0x00004000;

struct Master {
    GLFWwindow *window = nullptr;
    Look look;
    Glviewport viewport = nullptr;
    Glclearcolor clearcolor = nullptr;
    Glclear clear = nullptr;
    GLFWcursor *cursors[ImGuiMouseCursor_COUNT] = {};
    Waitstate wait;
    const std::function<void()> *layout = nullptr;  // set while the frame loop runs
    bool drawing = false;
};
Master master;

// The running mark and the post of the empty event happen under one lock, so a redraw request
// from a task never posts into a window library that is being shut down.
std::mutex runningmutex;
bool running = false;

// GLFW errors end the program only while the window is being made; later ones (an empty
// clipboard on X11, say) are not the user's concern.
bool settingup = false;
std::string setuperror;

void onerror(int code, const char *description)
{
    if (settingup && setuperror.empty())
        setuperror = std::string(errorname(code)) + ": " + (description ? description : "");
}

[[noreturn]] void fail(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::exit(setupfailure);
}

// Any error the window library reported during a step of the making ends the program.
void checkstep()
{
    if (setuperror.empty())
        return;
    std::string line = setuperror;
    glfwTerminate();
    fail(line);
}

// Input that makes the next three frames come without sleeping; chained to by Dear ImGui's back end.
void oninput() { master.wait.framessinceinput = 0; }
void onmousebutton(GLFWwindow *, int, int, int) { oninput(); }
void onscroll(GLFWwindow *, double, double) { oninput(); }
void onkey(GLFWwindow *, int, int, int, int) { oninput(); }
void onchar(GLFWwindow *, unsigned int) { oninput(); }
void onmove(GLFWwindow *, int, int) { oninput(); }

// Not the stock back end's table: under GLFW 3.3 that one shows the arrow for moving, this one the crosshair.
void makecursors()
{
    master.cursors[ImGuiMouseCursor_Arrow] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    master.cursors[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    master.cursors[ImGuiMouseCursor_ResizeAll] = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
    master.cursors[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    master.cursors[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    master.cursors[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
}

void setcursor()
{
    ImGuiMouseCursor want = ImGui::GetMouseCursor();
    if (want == ImGuiMouseCursor_None || ImGui::GetIO().MouseDrawCursor) {
        glfwSetInputMode(master.window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
        return;
    }
    GLFWcursor *cursor = master.cursors[want] ? master.cursors[want] : master.cursors[ImGuiMouseCursor_Arrow];
    glfwSetCursor(master.window, cursor);
    glfwSetInputMode(master.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

float contentscale()
{
    float x = 1, y = 1;
    glfwGetWindowContentScale(master.window, &x, &y);
    return x;
}

void centrewindow()
{
    Rect win{};
    glfwGetWindowPos(master.window, &win.x, &win.y);
    glfwGetWindowSize(master.window, &win.w, &win.h);
    int count = 0;
    GLFWmonitor **monitors = glfwGetMonitors(&count);
    std::vector<std::optional<Rect>> rects;
    for (int i = 0; i < count; ++i) {
        const GLFWvidmode *mode = glfwGetVideoMode(monitors[i]);
        if (!mode) {
            rects.emplace_back();
            continue;
        }
        Rect r{0, 0, mode->width, mode->height};
        glfwGetMonitorPos(monitors[i], &r.x, &r.y);
        rects.emplace_back(r);
    }
    if (auto pos = centre(win, rects))
        glfwSetWindowPos(master.window, pos->x, pos->y);
}

bool hidden()
{
    int w = 0, h = 0;
    glfwGetWindowSize(master.window, &w, &h);
    return glfwGetWindowAttrib(master.window, GLFW_ICONIFIED) || !glfwGetWindowAttrib(master.window, GLFW_VISIBLE) ||
           w <= 0 || h <= 0;
}

void buildfonts()
{
    master.look.buildatlas(*ImGui::GetIO().Fonts, contentscale());
}

void drawframe(const std::function<void()> &layout)
{
    master.drawing = true;
    if (glyphs().rebuilding()) {
        buildfonts();
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGuiIO &io = ImGui::GetIO();
    // The mouse counts only while the window has the focus.
    if (!glfwGetWindowAttrib(master.window, GLFW_FOCUSED))
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    setcursor();

    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(master.window, &fbw, &fbh);
    master.viewport(0, 0, fbw, fbh);
    master.clearcolor(0, 0, 0, 1);
    master.clear(glcolorbufferbit);

    ImGui::NewFrame();
    layout();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(master.window);
    resetindex();

    // Dear ImGui 1.86 internals (imgui_internal.h): whether the focused item is the text field, and
    // where its caret stands in the blink cycle.
    ImGuiContext &g = *ImGui::GetCurrentContext();
    master.wait.framessinceinput += 1;
    master.wait.rebuildpending = glyphs().rebuilding();
    master.wait.caretblinking = io.ConfigInputTextCursorBlink && g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
    master.wait.caretanim = g.InputTextState.CursorAnim;
    master.drawing = false;
}

// A new client size is drawn at once, inside event handling and before the frame's own drawing:
// on Windows a move between monitors of different DPI runs inside the system's modal move loop,
// and a frame drawn only after the events return would wait for the end of the drag. That frame
// is extra: the count restarts after it, so the frame that handles the event and two more follow.
void onresize(GLFWwindow *, int, int)
{
    if (master.layout && !master.drawing && !hidden())
        drawframe(*master.layout);
    oninput();
}

void setrunning(bool value)
{
    std::lock_guard lock(runningmutex);
    running = value;
}

}  // namespace

void makewindow(const char *title, int width, int height, const Look &look)
{
    master.look = look;
    master.look.lookup();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;

    settingup = true;
    glfwSetErrorCallback(onerror);
    if (!glfwInit())
        fail("failed to initialize glfw: " + setuperror);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    checkstep();

    master.window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!master.window) {
        std::string cause = setuperror;
        glfwTerminate();
        fail("failed to create window: " + cause);
    }
    glfwMakeContextCurrent(master.window);
    glfwSwapInterval(1);
    checkstep();

    // Ours first: Dear ImGui's back end chains to the callbacks installed before its own.
    glfwSetMouseButtonCallback(master.window, onmousebutton);
    glfwSetScrollCallback(master.window, onscroll);
    glfwSetKeyCallback(master.window, onkey);
    glfwSetCharCallback(master.window, onchar);
    glfwSetWindowPosCallback(master.window, onmove);
    glfwSetWindowSizeCallback(master.window, onresize);
    ImGui_ImplGlfw_InitForOpenGL(master.window, true);
    ImGuiIO &io = ImGui::GetIO();
    // The keypad's Enter does nothing in our fields; the cursor shapes are ours.
    io.KeyMap[ImGuiKey_KeyPadEnter] = -1;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    makecursors();
    checkstep();

    centrewindow();
    glfwShowWindow(master.window);
    checkstep();

    const Gllookup lookup = platformlookup();
    std::string missing = firstmissing(lookup);
    if (!missing.empty()) {
        glfwDestroyWindow(master.window);
        glfwTerminate();
        fail("failed to initialize OpenGL: " + missing);
    }
    master.viewport = reinterpret_cast<Glviewport>(lookup("glViewport"));
    master.clearcolor = reinterpret_cast<Glclearcolor>(lookup("glClearColor"));
    master.clear = reinterpret_cast<Glclear>(lookup("glClear"));
    if (!ImGui_ImplOpenGL3_Init(glslversion)) {
        glfwDestroyWindow(master.window);
        glfwTerminate();
        fail("failed to initialize OpenGL: renderer");
    }

    buildfonts();
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    master.look.settheme(ImGui::GetStyle(), contentscale());
    checkstep();
    settingup = false;
}

void run(const std::function<void()> &layout)
{
    Pacer pacer(Clock::now());
    master.layout = &layout;
    setrunning(true);
    for (;;) {
        master.wait.hidden = hidden();
        Wait wait = waitrule(master.wait);
        if (wait.kind == Waitkind::forever)
            glfwWaitEvents();
        else if (wait.kind == Waitkind::timed)
            glfwWaitEventsTimeout(wait.seconds);
        if (wait.kind != Waitkind::none)
            pacer.woke(Clock::now());

        glfwPollEvents();
        if (!hidden())
            drawframe(layout);
        if (glfwWindowShouldClose(master.window))
            break;
        std::this_thread::sleep_until(pacer.next(Clock::now()));
    }
    setrunning(false);
    master.layout = nullptr;

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    for (GLFWcursor *cursor : master.cursors)
        if (cursor)
            glfwDestroyCursor(cursor);
    glfwDestroyWindow(master.window);
    glfwTerminate();
    ImGui::DestroyContext();
}

void redraw()
{
    std::lock_guard lock(runningmutex);
    if (running)
        glfwPostEmptyEvent();
}

}  // namespace vorbix::ui
