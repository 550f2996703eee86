// SPDX-License-Identifier: MIT
/* A small X client for the window tests, playing the other programs of a
 * desktop:
 *   x_helper host W H       makes a W x H window (as a screen saver makes one
 *                           for its hack), prints its id, then reads commands
 *                           from standard input: "size W H", "destroy",
 *                           "quit"; each is answered with "ok" when done.
 *   x_helper destroy ID     destroys another client's window.
 *   x_helper close ID       asks the window to close (WM_DELETE_WINDOW), as a
 *                           window manager's close button does. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d || argc < 3) return 1;
    if (strcmp(argv[1], "destroy") == 0) {
        XDestroyWindow(d, strtoul(argv[2], NULL, 0));
        XSync(d, False);
        return 0;
    }
    if (strcmp(argv[1], "close") == 0) {
        Window w = strtoul(argv[2], NULL, 0);
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
        return 0;
    }
    if (strcmp(argv[1], "host") != 0 || argc < 4) return 1;
    /* Magenta, so that what the hack does not paint shows. */
    XColor magenta;
    Colormap cm = DefaultColormap(d, DefaultScreen(d));
    XAllocNamedColor(d, cm, "magenta", &magenta, &magenta);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, atoi(argv[2]), atoi(argv[3]), 0,
                                   0, magenta.pixel);
    XStoreName(d, w, "x_helper host");
    XMapWindow(d, w);
    XSync(d, False);
    printf("0x%lx\n", w);
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int nw, nh;
        if (sscanf(line, "size %d %d", &nw, &nh) == 2) {
            XResizeWindow(d, w, nw, nh);
        } else if (strncmp(line, "destroy", 7) == 0) {
            XDestroyWindow(d, w);
        } else if (strncmp(line, "quit", 4) == 0) {
            break;
        }
        XSync(d, False);
        printf("ok\n");
        fflush(stdout);
    }
    XCloseDisplay(d);
    return 0;
}
