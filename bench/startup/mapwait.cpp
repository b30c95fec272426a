// Starts a command, times how long its first top-level window takes to be
// mapped and then first drawn, stops it and reports its peak resident
// memory:
//   mapwait [-t SECONDS] COMMAND [ARG...]
// prints "map_ms=<float> paint_ms=<float> maxrss_kib=<int>". Meant for a
// display without a window manager: a client's top-level window is then
// created and mapped directly as a child of the root, so the root's
// SubstructureNotify reports both. Its first drawing is the first change
// the DAMAGE extension reports in it once it is mapped: every top-level
// window gets a damage object as it is created, before it can draw.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Fail(const char *what, const char *detail = "") {
  fprintf(stderr, "mapwait: %s%s\n", what, detail);
  return 1;
}

// Reads up to n bytes, stopping early only at end of file or an error.
size_t ReadFull(int fd, void *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, static_cast<char *>(buf) + got, n - got);
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0)
      break;
    got += static_cast<size_t>(r);
  }
  return got;
}

xcb_atom_t InternAtom(xcb_connection_t *c, const char *name) {
  xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
  xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(r);
  return atom;
}

// The process id a window declares in _NET_WM_PID, or 0 when it declares
// none.
uint32_t WindowPid(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netWmPid) {
  xcb_get_property_reply_t *r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  uint32_t pid = 0;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
    memcpy(&pid, xcb_get_property_value(r), sizeof pid);
  free(r);
  return pid;
}

// The DAMAGE extension's first event code, or -1 without it.
int DamageEvents(xcb_connection_t *c) {
  const xcb_query_extension_reply_t *ext =
      xcb_get_extension_data(c, &xcb_damage_id);
  if (!ext || !ext->present)
    return -1;
  xcb_damage_query_version_reply_t *v = xcb_damage_query_version_reply(
      c, xcb_damage_query_version(c, 1, 1), nullptr);
  if (!v)
    return -1;
  free(v);
  return ext->first_event;
}

// Waits until a top-level window of pid is mapped and then, when damage is
// known (its first event code, else -1), until that window is first drawn
// in. Stores when each was seen. Returns nullptr, or why it gave up.
const char *WaitForWindow(xcb_connection_t *c, xcb_window_t root,
                          xcb_atom_t netWmPid, int damage, pid_t pid,
                          double deadlineMs, double *mappedAtMs,
                          double *paintedAtMs) {
  pollfd pfd = {xcb_get_file_descriptor(c), POLLIN, 0};
  xcb_window_t mapped = XCB_WINDOW_NONE;
  for (;;) {
    while (xcb_generic_event_t *ev = xcb_poll_for_event(c)) {
      double seenMs = NowMs();
      const int type = ev->response_type & 0x7f;
      xcb_window_t window = XCB_WINDOW_NONE;
      if (type == XCB_CREATE_NOTIFY && damage >= 0) {
        auto *n = reinterpret_cast<xcb_create_notify_event_t *>(ev);
        if (n->parent == root && !n->override_redirect)
          xcb_damage_create(c, xcb_generate_id(c), n->window,
                            XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      } else if (type == XCB_MAP_NOTIFY && mapped == XCB_WINDOW_NONE) {
        auto *m = reinterpret_cast<xcb_map_notify_event_t *>(ev);
        if (m->event == root && !m->override_redirect)
          window = m->window;
      } else if (damage >= 0 && type == damage + XCB_DAMAGE_NOTIFY &&
                 mapped != XCB_WINDOW_NONE) {
        auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(ev);
        if (d->drawable == mapped) {
          free(ev);
          *paintedAtMs = seenMs;
          return nullptr;
        }
      }
      free(ev);
      if (window == XCB_WINDOW_NONE)
        continue;
      // The display is private, but a window that names another owner is
      // still not the one we wait for.
      uint32_t owner = WindowPid(c, window, netWmPid);
      if (owner == 0 || owner == static_cast<uint32_t>(pid)) {
        *mappedAtMs = seenMs;
        if (damage < 0)
          return nullptr;
        mapped = window;
      }
    }
    xcb_flush(c);
    if (xcb_connection_has_error(c))
      return "lost the connection to the X display";
    // WNOWAIT leaves the child to be reaped later with its resource usage.
    siginfo_t info = {};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return "the command ended before showing a window";
    double left = deadlineMs - NowMs();
    if (left <= 0)
      return mapped == XCB_WINDOW_NONE ? "no window appeared in time"
                                       : "the window was never drawn in";
    // Short slices so that an early exit of the child is noticed quickly.
    poll(&pfd, 1, left < 50 ? static_cast<int>(left) + 1 : 50);
  }
}

// Stops the child, politely first, and collects its resource usage.
bool StopAndReap(pid_t pid, rusage *ru) {
  kill(pid, SIGTERM);
  int status;
  double deadlineMs = NowMs() + 5000;
  while (NowMs() < deadlineMs) {
    pid_t r = wait4(pid, &status, WNOHANG, ru);
    if (r == pid)
      return true;
    if (r < 0 && errno != EINTR)
      return false;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  pid_t r;
  while ((r = wait4(pid, &status, 0, ru)) < 0 && errno == EINTR) {
  }
  return r == pid;
}

} // namespace

int main(int argc, char **argv) {
  double timeoutS = 30;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-t") == 0) {
    timeoutS = atof(argv[2]);
    first = 3;
  }
  if (first >= argc || timeoutS <= 0) {
    fprintf(stderr, "usage: mapwait [-t SECONDS] COMMAND [ARG...]\n");
    return 2;
  }

  int screenNum = 0;
  xcb_connection_t *c = xcb_connect(nullptr, &screenNum);
  if (xcb_connection_has_error(c))
    return Fail("cannot connect to the X display");
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNum && it.rem; ++i)
    xcb_screen_next(&it);
  if (!it.rem)
    return Fail("no such screen");
  xcb_window_t root = it.data->root;

  // The selection must be in force before the command starts, hence the
  // checked request (a round trip).
  uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (xcb_generic_error_t *e =
          xcb_request_check(c, xcb_change_window_attributes_checked(
                                   c, root, XCB_CW_EVENT_MASK, &mask))) {
    free(e);
    return Fail("cannot watch the root window");
  }
  xcb_atom_t netWmPid = InternAtom(c, "_NET_WM_PID");
  const int damage = DamageEvents(c);

  // The child sends its start time down the pipe, then exec closes the pipe;
  // if exec fails the child sends errno instead.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return Fail("pipe: ", strerror(errno));
  pid_t pid = fork();
  if (pid < 0)
    return Fail("fork: ", strerror(errno));
  if (pid == 0) {
    close(fds[0]);
    close(xcb_get_file_descriptor(c));
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    ssize_t sent = write(fds[1], &start, sizeof start);
    if (sent == sizeof start)
      execvp(argv[first], argv + first);
    int err = errno;
    sent = write(fds[1], &err, sizeof err);
    _exit(127);
  }
  close(fds[1]);
  timespec start;
  int execErr = 0;
  bool started = ReadFull(fds[0], &start, sizeof start) == sizeof start &&
                 ReadFull(fds[0], &execErr, sizeof execErr) == 0;
  close(fds[0]);
  rusage ru = {};
  if (!started) {
    StopAndReap(pid, &ru);
    return Fail("cannot run the command: ", strerror(execErr));
  }

  double startMs = start.tv_sec * 1e3 + start.tv_nsec / 1e6;
  double mappedAtMs = 0, paintedAtMs = 0;
  const char *error =
      WaitForWindow(c, root, netWmPid, damage, pid, startMs + timeoutS * 1e3,
                    &mappedAtMs, &paintedAtMs);
  bool reaped = StopAndReap(pid, &ru);
  xcb_disconnect(c);
  if (error)
    return Fail(error);
  if (!reaped)
    return Fail("could not collect the command's resource usage");
  if (damage >= 0)
    printf("map_ms=%.3f paint_ms=%.3f maxrss_kib=%ld\n", mappedAtMs - startMs,
           paintedAtMs - startMs, ru.ru_maxrss);
  else
    printf("map_ms=%.3f maxrss_kib=%ld\n", mappedAtMs - startMs, ru.ru_maxrss);
  return 0;
}
