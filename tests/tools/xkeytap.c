/* xkeytap KEYSYM...: presses and releases each key in turn through XTEST, all sent in one flush,
   so the program under test receives the whole tap as one batch of input. Test tooling only. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>

/* The key that carries the keysym in the current map, or 0; no modifier is added, so "A" taps the "a" key. */
static KeyCode keycode(Display *display, const char *name)
{
    KeySym keysym = XStringToKeysym(name);
    return keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: xkeytap KEYSYM...\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xkeytap: cannot open display\n");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "xkeytap: the display has no XTEST extension\n");
        XCloseDisplay(display);
        return 1;
    }
    /* Every name is checked before anything is sent, so a bad argument sends nothing at all. */
    for (int i = 1; i < argc; ++i) {
        if (keycode(display, argv[i]) == 0) {
            fprintf(stderr, "xkeytap: no key for keysym '%s'\n", argv[i]);
            XCloseDisplay(display);
            return 2;
        }
    }
    for (int i = 1; i < argc; ++i) {
        XTestFakeKeyEvent(display, keycode(display, argv[i]), True, CurrentTime);
        XTestFakeKeyEvent(display, keycode(display, argv[i]), False, CurrentTime);
    }
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
