/* first_paint: starts a program on the X display of $DISPLAY and reports, in milliseconds
 * from just before the fork, when its first top-level window was mapped and when that
 * window first held two different pixel values (its first drawn content beyond a flat
 * fill, looked at every 20 ms).
 *
 *     first_paint [-t SECONDS] -- command [args...]
 *
 * Prints, one per line, as they become known: "pid=<pid>", "map_ms=<ms>", "paint_ms=<ms>"
 * (-1 when the time-out, 30 s by default, came first or the program ended). Then it waits
 * for the program to end (the caller stops it) and exits 0. A window is the program's when
 * its _NET_WM_PID names the started process or one of its descendants. Works without a
 * window manager: top-level windows are the root window's children.
 */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

/* The parent of a process, from /proc; 0 when it cannot be read. */
static pid_t parent_of(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f)
        return 0;
    char buf[512];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    /* The name may hold spaces and parentheses: the fields after it follow the last ')'. */
    char* close = strrchr(buf, ')');
    if (!close)
        return 0;
    char state;
    int ppid = 0;
    if (sscanf(close + 1, " %c %d", &state, &ppid) != 2)
        return 0;
    return (pid_t)ppid;
}

static int descends_from(pid_t pid, pid_t ancestor)
{
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor)
            return 1;
        pid = parent_of(pid);
    }
    return 0;
}

static int window_pid(Display* dpy, Window w, Atom net_wm_pid, pid_t* out)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return 0;
    int found = type == XA_CARDINAL && format == 32 && count == 1;
    if (found)
        *out = (pid_t)(*(unsigned long*)data);
    XFree(data);
    return found;
}

/* Whether the window shows two or more distinct pixel values. */
static int has_content(Display* dpy, Window w)
{
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.map_state != IsViewable || attrs.width < 1 || attrs.height < 1)
        return 0;
    XImage* image = XGetImage(dpy, w, 0, 0, (unsigned)attrs.width, (unsigned)attrs.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long first = XGetPixel(image, 0, 0);
    int distinct = 0;
    for (int y = 0; y < attrs.height && !distinct; ++y)
        for (int x = 0; x < attrs.width; ++x)
            if (XGetPixel(image, x, y) != first) {
                distinct = 1;
                break;
            }
    XDestroyImage(image);
    return distinct;
}

static int ignore_errors(Display* dpy, XErrorEvent* error)
{
    /* A window may be destroyed between its event and the requests about it. */
    (void)dpy;
    (void)error;
    return 0;
}

int main(int argc, char** argv)
{
    double timeout_s = 30;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            timeout_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        fprintf(stderr, "usage: first_paint [-t SECONDS] -- command [args...]\n");
        return 64;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "first_paint: cannot open the display\n");
        return 69;
    }
    XSetErrorHandler(ignore_errors);
    const Window root = DefaultRootWindow(dpy);
    const Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double t0 = now_ms();
    const pid_t child = fork();
    if (child < 0) {
        perror("first_paint: fork");
        return 71;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[i], argv + i);
        perror("first_paint: exec");
        _exit(127);
    }
    printf("pid=%d\n", (int)child);
    fflush(stdout);

    Window mapped = None;
    double map_ms = -1, paint_ms = -1;
    const double deadline = t0 + timeout_s * 1000;
    double next_look = 0;
    int ended = 0;
    while (paint_ms < 0 && now_ms() < deadline) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = 1;
            break;
        }
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            pid_t owner = 0;
            if (mapped == None && event.type == MapNotify && event.xmap.event == root &&
                window_pid(dpy, event.xmap.window, net_wm_pid, &owner) && descends_from(owner, child)) {
                mapped = event.xmap.window;
                map_ms = now_ms() - t0;
                printf("map_ms=%.0f\n", map_ms);
                fflush(stdout);
                next_look = now_ms();
            }
        }
        if (mapped != None && now_ms() >= next_look) {
            if (has_content(dpy, mapped)) {
                paint_ms = now_ms() - t0;
                break;
            }
            next_look += 20;
        }
        struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
        const int wait = mapped != None ? (int)(next_look - now_ms()) : 20;
        poll(&fd, 1, wait > 0 ? wait : 0);
    }
    if (map_ms < 0) {
        printf("map_ms=-1\n");
    }
    printf("paint_ms=%.0f\n", paint_ms);
    fflush(stdout);
    XCloseDisplay(dpy);
    if (!ended)
        while (waitpid(child, NULL, 0) < 0 && errno == EINTR) {
        }
    return 0;
}
