// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Starts a program on the X display in DISPLAY and reports when its first top-level window is
// mapped and when that window first shows something other than one flat colour, both in
// milliseconds from just before the program's exec, the CPU time the program had used by then,
// and the program's peak resident memory (VmHWM) a moment after that first frame. The display must
// run no window manager, so that the program's windows are children of the root window.
//
//   bench_paintwatch [--settle MS] [--timeout MS] [--detach]
//                    [--answers N --start-at X,Y --answer-at X,Y --question-box X,Y,W,H
//                     [--option-at X,Y] [--quiet MS] [--rest MS]] -- PROGRAM [ARGS...]
//
// Prints one line: "map_ms=... paint_ms=... cpu_ms=... hwm_kb=... pid=...". Without --detach the
// program is then ended (SIGTERM, SIGKILL after a second); with --detach it is left running. Exit
// status 0 on success, 1 if the program exited early or the deadline passed, 2 on a usage or
// display error.
//
// With --answers the watcher then plays the game with real pointer input through XTEST (points in
// window coordinates): it clicks the start button, then answers N questions with the answer
// button, first clicking the option at --option-at, when given, for every odd-numbered answer.
// For each answer it prints "answer=K first_ms=... frame_ms=... rects=... option=0|1": the times
// from the button's release to the first damage of the window and to the last damage of the
// repaint that follows it (see TimeRelease). An answer whose repaint leaves the question's box
// untouched ends the run with status 1. N must be below the game's number of questions: the last
// answer opens a message box instead of a new question.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

long StatusKb(pid_t pid, const char* field) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0; // a window may vanish between an event and a request about it
}

// Takes pictures of windows through one shared-memory segment as large as the screen, so that the
// X server only copies pixels into memory this process reads instead of sending them down the
// socket: a slow picture would hold up the server, and with it the very program being timed. The
// segment is written and read through once before the program starts. The first touch of each
// page of fresh memory is a page fault, on the server's side and on ours; left to the first
// picture of the program's window, those faults would keep the server busy just when the program
// needs it to set up its first frame.
class Camera {
public:
    explicit Camera(Display* dpy)
        : dpy_(dpy) {
        const Window root = DefaultRootWindow(dpy);
        XWindowAttributes attr{};
        if (!XShmQueryExtension(dpy) || !XGetWindowAttributes(dpy, root, &attr))
            return;
        // Every visual of depth 24 or 32 has 32 bits a pixel, so a segment that holds the root
        // window holds any window of the screen.
        size_ = static_cast<std::size_t>(attr.width) * static_cast<std::size_t>(attr.height) * 4;
        shm_.shmid = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        if (shm_.shmid < 0)
            return;
        void* address = shmat(shm_.shmid, nullptr, 0);
        shmctl(shm_.shmid, IPC_RMID, nullptr); // freed once both sides have detached
        if (address == reinterpret_cast<void*>(-1))
            return;
        shm_.shmaddr = static_cast<char*>(address);
        shm_.readOnly = False;
        attached_ = XShmAttach(dpy, &shm_);
        XSync(dpy, False);
        if (!attached_)
            return;
        if (Aim(attr) && XShmGetImage(dpy, root, image_, 0, 0, AllPlanes)) {
            volatile std::uint32_t sink = 0;
            for (std::size_t i = 0; i < size_; i += 4096)
                sink = sink + static_cast<unsigned char>(shm_.shmaddr[i]);
        }
    }
    ~Camera() {
        DropImage();
        if (attached_)
            XShmDetach(dpy_, &shm_);
        if (shm_.shmaddr)
            shmdt(shm_.shmaddr);
    }
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // The window's pixels now, or null. `owned` says whether the caller must destroy the picture
    // (one taken the slow way, when shared memory is not available).
    XImage* Take(Window w, const XWindowAttributes& attr, bool& owned) {
        owned = false;
        if (attached_ && Aim(attr) && XShmGetImage(dpy_, w, image_, 0, 0, AllPlanes))
            return image_;
        owned = true;
        return XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(attr.width),
                         static_cast<unsigned>(attr.height), AllPlanes, ZPixmap);
    }

private:
    // Shapes the picture, within the segment, for a window of this size, depth and visual.
    bool Aim(const XWindowAttributes& attr) {
        if (image_ && visual_ == attr.visual && image_->width == attr.width &&
            image_->height == attr.height && image_->depth == attr.depth)
            return true;
        DropImage();
        image_ = XShmCreateImage(dpy_, attr.visual, static_cast<unsigned>(attr.depth), ZPixmap,
                                 nullptr, &shm_, static_cast<unsigned>(attr.width),
                                 static_cast<unsigned>(attr.height));
        if (!image_)
            return false;
        if (static_cast<std::size_t>(image_->bytes_per_line) *
                static_cast<std::size_t>(image_->height) >
            size_) {
            DropImage();
            return false;
        }
        image_->data = shm_.shmaddr;
        visual_ = attr.visual;
        return true;
    }
    void DropImage() {
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }

    Display* dpy_;
    XImage* image_ = nullptr;
    const Visual* visual_ = nullptr;
    XShmSegmentInfo shm_{};
    std::size_t size_ = 0;
    bool attached_ = false;
};

// True when the window's contents are not all one colour. The pixels are compared as raw words,
// not fetched one call at a time: a frame that arrives during a slow check is seen late.
bool Painted(Display* dpy, Window w, Camera& camera) {
    XWindowAttributes attr{};
    if (!XGetWindowAttributes(dpy, w, &attr) || attr.map_state != IsViewable)
        return false;
    bool owned = false;
    XImage* image = camera.Take(w, attr, owned);
    if (!image)
        return false;
    bool varied = false;
    if (image->bits_per_pixel == 32) {
        const auto mask =
            static_cast<std::uint32_t>(image->red_mask | image->green_mask | image->blue_mask);
        auto pixel = [&](int x, int y) {
            std::uint32_t value = 0;
            std::memcpy(&value, image->data + y * image->bytes_per_line + x * 4, 4);
            return value & mask;
        };
        const std::uint32_t first = pixel(0, 0);
        for (int y = 0; y < image->height && !varied; ++y)
            for (int x = 0; x < image->width; ++x)
                if (pixel(x, y) != first) {
                    varied = true;
                    break;
                }
    } else {
        const unsigned long first = XGetPixel(image, 0, 0);
        for (int y = 0; y < image->height && !varied; ++y)
            for (int x = 0; x < image->width; ++x)
                if (XGetPixel(image, x, y) != first) {
                    varied = true;
                    break;
                }
    }
    if (owned)
        XDestroyImage(image);
    return varied;
}

// CPU time the program's threads have used so far, from the scheduler's own accounting.
double CpuMs(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks)
        return -1;
    double total = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        FILE* f = std::fopen((dir + "/" + entry->d_name + "/schedstat").c_str(), "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1)
            total += static_cast<double>(ns) / 1e6;
        std::fclose(f);
    }
    closedir(tasks);
    return total;
}

bool ChildGone(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void EndChild(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (ChildGone(pid))
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Point {
    int x = 0;
    int y = 0;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Meets(const XRectangle& r) const {
        return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
    }
};

// "X,Y" or "X,Y,W,H": false when the text is not exactly that many integers.
bool ParseInts(const char* text, int* values, int count) {
    for (int k = 0; k < count; ++k) {
        char* end = nullptr;
        errno = 0;
        values[k] = static_cast<int>(std::strtol(text, &end, 10));
        if (end == text || errno || *end != (k + 1 < count ? ',' : '\0'))
            return false;
        text = end + 1;
    }
    return true;
}

// What the release of one answer click brought about, in milliseconds from just before the
// release was sent.
struct Repaint {
    double firstMs = -1;
    double frameMs = -1;
    int rects = 0;
    bool question = false; // the question's box was among the damaged rectangles
};

// Plays the game in its window with the pointer of the X server's XTEST extension, and watches
// the window's damage rectangle by rectangle.
class Player {
public:
    Player(Display* dpy, Window window, int damageEvent, int quietMs, int timeoutMs)
        : dpy_(dpy)
        , window_(window)
        , damageEvent_(damageEvent)
        , quietMs_(quietMs)
        , timeoutMs_(timeoutMs)
        , damage_(XDamageCreate(dpy, window, XDamageReportRawRectangles)) {}
    ~Player() { XDamageDestroy(dpy_, damage_); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Puts the pointer on a point of the window and waits for the hover's repaint.
    bool MoveTo(Point at) {
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), at.x, at.y, &x, &y, &child);
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
        XSync(dpy_, False);
        return Quiet();
    }

    bool Press() {
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XSync(dpy_, False);
        return Quiet();
    }

    bool Click(Point at) {
        if (!MoveTo(at) || !Press())
            return false;
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
        return Quiet();
    }

    // Releases the pressed button and times the repaint that follows. The clock starts as the
    // release is sent, as a player's release enters the server: the server's delay in taking it
    // is part of what the player waits for. The sync makes the server take it now; damage from
    // requests the server handled before it is told apart by the events' sequence numbers.
    //
    // The toolkit puts the button's released look on the window at once, on its own; then it
    // paints the controls the answer changed into its back buffer and puts the changed region on
    // the window as a run of rectangles, one after another. The first damage is thus the button
    // alone. The frame the player waits for, with the result, the score, the next question and
    // its options, is on screen with the last rectangle of that run: the run is taken to end once
    // the window has had no damage for the quiet time, and its last rectangle's time is the
    // frame's. Requiring the question's box among the rectangles tells a repaint of the next
    // question from one of the button alone.
    Repaint TimeRelease(const Box& question) {
        Repaint result;
        const unsigned long serial = NextRequest(dpy_);
        const double start = NowMs();
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
        for (;;) {
            const double until =
                result.frameMs < 0 ? start + timeoutMs_ : start + result.frameMs + quietMs_;
            XDamageNotifyEvent event{};
            double at = 0;
            if (!NextDamage(until, event, at))
                break;
            if (event.serial < serial)
                continue; // drawn before the release reached the server
            if (result.firstMs < 0)
                result.firstMs = at - start;
            result.frameMs = at - start;
            ++result.rects;
            result.question = result.question || question.Meets(event.area);
        }
        return result;
    }

    // Lets the program be for a while; whatever it draws meanwhile is passed over.
    void Rest(int ms) {
        const double until = NowMs() + ms;
        XDamageNotifyEvent event{};
        double at = 0;
        while (NextDamage(until, event, at)) {
        }
    }

private:
    // Waits until the window has had no damage for the quiet time; false if it has not settled
    // within the deadline.
    bool Quiet() {
        const double deadline = NowMs() + timeoutMs_;
        double last = NowMs();
        XDamageNotifyEvent event{};
        double at = 0;
        while (NextDamage(std::min(last + quietMs_, deadline), event, at))
            last = at;
        return NowMs() < deadline;
    }

    // The next damage to the window before `until` (on CLOCK_MONOTONIC, in ms) and when it was
    // read; other events are dropped.
    bool NextDamage(double until, XDamageNotifyEvent& out, double& at) {
        for (;;) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                at = NowMs();
                if (ev.type != damageEvent_ + XDamageNotify)
                    continue;
                out = *reinterpret_cast<XDamageNotifyEvent*>(&ev);
                if (out.drawable == window_)
                    return true;
            }
            const double left = until - NowMs();
            if (left <= 0)
                return false;
            pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(left) + 1);
        }
    }

    Display* dpy_;
    Window window_;
    int damageEvent_;
    int quietMs_;
    int timeoutMs_;
    Damage damage_;
};

struct GamePlan {
    int answers = 0;
    Point start;
    Point answer;
    std::optional<Point> option;
    Box question;
    int quietMs = 100;
    int restMs = 250;
};

// Plays one game in the window as described at the top, printing a line for each answer.
bool Play(Display* dpy, Window window, int damageEvent, const GamePlan& plan, int timeoutMs) {
    Player player(dpy, window, damageEvent, plan.quietMs, timeoutMs);
    // As long as a player would take to read the window: the program's own work after its first
    // frame is over before the first click.
    player.Rest(1000);
    if (!player.Click(plan.start)) {
        std::fprintf(stderr, "paintwatch: the window did not settle after the start click\n");
        return false;
    }
    for (int answer = 1; answer <= plan.answers; ++answer) {
        player.Rest(plan.restMs);
        const bool pick = plan.option && answer % 2 == 1;
        if ((pick && !player.Click(*plan.option)) || !player.MoveTo(plan.answer) ||
            !player.Press()) {
            std::fprintf(stderr, "paintwatch: the window did not settle before answer %d\n",
                         answer);
            return false;
        }
        const Repaint repaint = player.TimeRelease(plan.question);
        if (!repaint.question) {
            std::fprintf(stderr,
                         "paintwatch: answer %d did not redraw the question's box within %d ms\n",
                         answer, timeoutMs);
            return false;
        }
        std::printf("answer=%d first_ms=%.3f frame_ms=%.3f rects=%d option=%d\n", answer,
                    repaint.firstMs, repaint.frameMs, repaint.rects, pick ? 1 : 0);
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int settleMs = 300;
    int timeoutMs = 20000;
    bool detach = false;
    GamePlan plan;
    bool haveStart = false;
    bool haveAnswer = false;
    bool haveQuestion = false;
    bool usage = false;
    int i = 1;
    for (; i < argc && !usage; ++i) {
        const bool value = i + 1 < argc;
        if (!std::strcmp(argv[i], "--settle") && value)
            settleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout") && value)
            timeoutMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--detach"))
            detach = true;
        else if (!std::strcmp(argv[i], "--answers") && value)
            plan.answers = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--start-at") && value)
            usage = !(haveStart = ParseInts(argv[++i], &plan.start.x, 2));
        else if (!std::strcmp(argv[i], "--answer-at") && value)
            usage = !(haveAnswer = ParseInts(argv[++i], &plan.answer.x, 2));
        else if (!std::strcmp(argv[i], "--option-at") && value)
            usage = !ParseInts(argv[++i], &plan.option.emplace().x, 2);
        else if (!std::strcmp(argv[i], "--question-box") && value)
            usage = !(haveQuestion = ParseInts(argv[++i], &plan.question.x, 4));
        else if (!std::strcmp(argv[i], "--quiet") && value)
            plan.quietMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--rest") && value)
            plan.restMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            usage = true;
    }
    if (plan.answers > 0 && !(haveStart && haveAnswer && haveQuestion))
        usage = true;
    if (usage || i >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--settle MS] [--timeout MS] [--detach]\n"
                     "       [--answers N --start-at X,Y --answer-at X,Y --question-box X,Y,W,H\n"
                     "        [--option-at X,Y] [--quiet MS] [--rest MS]] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "paintwatch: cannot open the display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "paintwatch: the display has no DAMAGE extension\n");
        return 2;
    }
    int xtest[4] = {};
    if (plan.answers > 0 && !XTestQueryExtension(dpy, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        std::fprintf(stderr, "paintwatch: the display has no XTEST extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    auto camera = std::make_unique<Camera>(dpy);
    XSync(dpy, False);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("paintwatch: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[i], argv + i);
        std::perror("paintwatch: exec");
        _exit(127);
    }

    Window target = None;
    Damage damage = None;
    double mapMs = -1;
    double paintMs = -1;
    double cpuMs = -1;
    const double deadline = start + timeoutMs;
    while (paintMs < 0) {
        if (ChildGone(pid)) {
            std::fprintf(stderr, "paintwatch: the program exited before its first frame\n");
            return 1;
        }
        const double now = NowMs();
        if (now > deadline) {
            std::fprintf(stderr, "paintwatch: no painted window within %d ms\n", timeoutMs);
            EndChild(pid);
            return 1;
        }
        if (!XPending(dpy)) {
            pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
            poll(&pfd, 1, 20);
            if (!XPending(dpy))
                continue;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        const double at = NowMs();
        if (ev.type == MapNotify && ev.xmap.event == root && target == None &&
            !ev.xmap.override_redirect) {
            target = ev.xmap.window;
            mapMs = at - start;
            damage = XDamageCreate(dpy, target, XDamageReportNonEmpty);
            if (Painted(dpy, target, *camera)) {
                paintMs = NowMs() - start;
                cpuMs = CpuMs(pid);
            }
        } else if (ev.type == damageEvent + XDamageNotify && target != None) {
            const auto* de = reinterpret_cast<XDamageNotifyEvent*>(&ev);
            if (de->drawable != target)
                continue;
            XDamageSubtract(dpy, damage, None, None);
            if (Painted(dpy, target, *camera)) {
                paintMs = at - start;
                cpuMs = CpuMs(pid);
            }
        }
    }
    camera.reset();
    if (damage != None)
        XDamageDestroy(dpy, damage);
    if (plan.answers == 0)
        XCloseDisplay(dpy);

    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long hwm = StatusKb(pid, "VmHWM");
    std::printf("map_ms=%.3f paint_ms=%.3f cpu_ms=%.3f hwm_kb=%ld pid=%d\n", mapMs, paintMs, cpuMs,
                hwm, static_cast<int>(pid));
    std::fflush(stdout);
    bool played = true;
    if (plan.answers > 0) {
        played = Play(dpy, target, damageEvent, plan, timeoutMs);
        XCloseDisplay(dpy);
    }
    if (!detach || !played)
        EndChild(pid);
    return played ? 0 : 1;
}
