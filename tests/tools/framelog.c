/* framelog: a library for LD_PRELOAD that interposes glfwSwapBuffers and appends one line per swap, the
   CLOCK_MONOTONIC time in ns when the swap is asked for, to the file named by FRAMELOG_FILE. Test tooling only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

static void logswap(void)
{
    /* Opened once, on the first swap; -2 means not yet tried, -1 unset or not openable. */
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("FRAMELOG_FILE");
        fd = path == NULL ? -1 : open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    int length = snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    /* One write per line: with O_APPEND each line lands whole, with nothing left in a buffer at exit. */
    if (write(fd, line, (size_t)length) != length) {
        close(fd);
        fd = -1;
    }
}

void glfwSwapBuffers(GLFWwindow *window)
{
    static void (*next)(GLFWwindow *);
    if (next == NULL) *(void **)&next = dlsym(RTLD_NEXT, "glfwSwapBuffers");
    logswap();
    if (next != NULL) next(window);
}
