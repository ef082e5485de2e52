// Starts a program on the X display in DISPLAY and reports when its first top-level window is
// mapped and when that window first shows something other than one flat colour, both in
// milliseconds from just before the program's exec, the CPU time the program had used by then,
// and the program's peak resident memory (VmHWM) a moment after that first frame. The display must
// run no window manager, so that the program's windows are children of the root window.
//
//   bench_paintwatch [--settle MS] [--timeout MS] [--detach] -- PROGRAM [ARGS...]
//
// Prints one line: "map_ms=... paint_ms=... cpu_ms=... hwm_kb=... pid=...". Without --detach the
// program is then ended (SIGTERM, SIGKILL after a second); with --detach it is left running. Exit
// status 0 on success, 1 if the program exited early or the deadline passed, 2 on a usage or
// display error.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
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

} // namespace

int main(int argc, char** argv) {
    int settleMs = 300;
    int timeoutMs = 20000;
    bool detach = false;
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
            settleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeoutMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--detach"))
            detach = true;
        else if (!std::strcmp(argv[i], "--")) {
            ++i;
            break;
        } else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--settle MS] [--timeout MS] [--detach] -- PROGRAM [ARGS...]\n",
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
    XCloseDisplay(dpy);

    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long hwm = StatusKb(pid, "VmHWM");
    std::printf("map_ms=%.3f paint_ms=%.3f cpu_ms=%.3f hwm_kb=%ld pid=%d\n", mapMs, paintMs, cpuMs,
                hwm, static_cast<int>(pid));
    std::fflush(stdout);
    if (!detach)
        EndChild(pid);
    return 0;
}
