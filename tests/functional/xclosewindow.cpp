// Closes a window of another program on an X display the way a window manager's close button
// does: a WM_DELETE_WINDOW message to the top-level window with the given title. The process tests
// use it to answer the message boxes of solvenar-qt on a virtual display.
//
//     xclosewindow <title> [seconds]
//
// Waits up to the given seconds (default 20) for a viewable window with exactly that title; exit
// status 0 once the message was sent, 1 when no such window came (the titles seen are listed).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

std::string WindowTitle(Display* display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom actualType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    std::string strTitle;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &actualType, &nFormat, &nItems,
                           &nAfter, &pData) == Success) {
        if (pData && actualType == utf8 && nItems > 0) strTitle.assign(reinterpret_cast<char*>(pData), nItems);
        if (pData) XFree(pData);
        if (!strTitle.empty()) return strTitle;
    }
    char* pszName = nullptr;
    if (XFetchName(display, window, &pszName) && pszName) {
        strTitle = pszName;
        XFree(pszName);
    }
    return strTitle;
}

bool IsWindowViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Searches the window tree below parent (top-level windows are the root's children when no window
// manager runs, deeper otherwise).
Window FindWindow(Display* display, Window parent, const std::string& strTitle, std::set<std::string>& setSeen)
{
    Window root = 0, parentOut = 0;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &pChildren, &nChildren)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < nChildren && !found; i++) {
        const std::string strName = WindowTitle(display, pChildren[i]);
        if (!strName.empty()) setSeen.insert(strName);
        if (strName == strTitle && IsWindowViewable(display, pChildren[i]))
            found = pChildren[i];
        else
            found = FindWindow(display, pChildren[i], strTitle, setSeen);
    }
    if (pChildren) XFree(pChildren);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        fprintf(stderr, "usage: xclosewindow <title> [seconds]\n");
        return 2;
    }
    const std::string strTitle = argv[1];
    const int nSeconds = argc > 2 ? atoi(argv[2]) : 20;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "xclosewindow: cannot open the display\n");
        return 2;
    }
    std::set<std::string> setSeen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const Window window = FindWindow(display, DefaultRootWindow(display), strTitle, setSeen);
        if (window) {
            SendDeleteWindow(display, window);
            XCloseDisplay(display);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fprintf(stderr, "xclosewindow: no window \"%s\"; seen:", strTitle.c_str());
    for (const std::string& strSeen : setSeen)
        fprintf(stderr, " \"%s\"", strSeen.c_str());
    fprintf(stderr, "\n");
    XCloseDisplay(display);
    return 1;
}
