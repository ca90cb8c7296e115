/* wmclose WINDOWID: asks a window to close the way a window manager does, with the
   WM_PROTOCOLS / WM_DELETE_WINDOW client message (not by destroying it). Test tooling only. */
#include <X11/Xlib.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

static int failed;

static int onerror(Display *display, XErrorEvent *error)
{
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fprintf(stderr, "wmclose: %s\n", text);
    failed = 1;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: wmclose WINDOWID   (decimal, or hexadecimal with 0x)\n");
        return 2;
    }
    char *end = NULL;
    errno = 0;
    unsigned long id = strtoul(argv[1], &end, 0);
    if (errno != 0 || end == argv[1] || *end != '\0' || id == 0) {
        fprintf(stderr, "wmclose: not a window id: '%s'\n", argv[1]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "wmclose: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(onerror);

    XEvent message = {0};
    message.xclient.type = ClientMessage;
    message.xclient.window = (Window)id;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, (Window)id, False, NoEventMask, &message);
    /* Wait for the server's answer, so an unknown window is reported. */
    XSync(display, False);
    XCloseDisplay(display);
    return failed;
}
