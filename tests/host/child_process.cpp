/*
 * Starts a program in a forked child, wired either to three pipes or to one pseudo-terminal, then
 * feeds its standard input and gathers its output into buffers. The constructor sets which
 * descriptors exist. write and closeInput go through in_, while pump polls outFd_ and errFd_,
 * appends to out_ and err_, and closes each descriptor when its stream ends. readUntil and wait
 * both drive pump, so output keeps being read while the caller waits. wait records status_ once,
 * which tells the destructor whether the child still needs killing. runToEnd chains write,
 * closeInput and wait for a one-shot run.
 */
#include "tests/host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fm::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Runs in the forked child only. Exit status 126 marks a failed chdir and 127 a failed execv, so
// the child never returns into the test's code.
[[noreturn]] void exec(const std::vector<std::string>& argv, const std::string& dir) {
  if (!dir.empty() && ::chdir(dir.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  // execv takes a null-ended array of non-const pointers. The strings stay alive because execv
  // either replaces the process or _exit follows.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  _exit(127);
}

// Leaving fd at -1 lets later calls and the destructor see it as closed, so no descriptor is
// closed twice.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, Wiring wiring, const std::string& dir) {
  terminal_ = wiring == Wiring::Terminal;
  if (terminal_) {
    // A person's terminal: lines edited and echoed as typed, output newlines as carriage return
    // and line feed.
    struct termios modes {};
    ::cfmakeraw(&modes);
    // Overwrites the raw flags outright: typed carriage returns become newlines, and canonical
    // mode gives line editing, key signals and echo.
    modes.c_iflag = ICRNL;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_lflag = ICANON | ISIG | ECHO;
    modes.c_cflag = CS8 | CREAD;
    // Byte 4 is the end-of-file key, the same byte closeInput writes.
    modes.c_cc[VEOF] = 4;
    modes.c_cc[VMIN] = 1;
    struct winsize size {};
    size.ws_row = 50;
    size.ws_col = 120;
    int master = -1;
    pid_ = ::forkpty(&master, nullptr, &modes, &size);
    if (pid_ == 0) exec(argv, dir);
    in_ = master;
    // A second descriptor on the same master lets pump close its reading side without closing in_.
    outFd_ = ::dup(master);
    return;
  }
  int input[2], output[2], error[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0 || ::pipe(error) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(input[0], 0);
    ::dup2(output[1], 1);
    ::dup2(error[1], 2);
    // All six originals close in the child once they are copied onto 0, 1 and 2.
    for (int fd : {input[0], input[1], output[0], output[1], error[0], error[1]}) ::close(fd);
    exec(argv, dir);
  }
  ::close(input[0]);
  ::close(output[1]);
  ::close(error[1]);
  in_ = input[1];
  outFd_ = output[0];
  errFd_ = error[0];
  // A child that ends early must not take the test down with a broken pipe.
  ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  // status_ stays -2 until wait has reaped the child. Only then does the destructor skip the kill.
  if (pid_ > 0 && status_ == -2) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeFd(in_);
  closeFd(outFd_);
  closeFd(errFd_);
}

void ChildProcess::write(const std::string& text) {
  std::size_t at = 0;
  while (in_ >= 0 && at < text.size()) {
    ssize_t n = ::write(in_, text.data() + at, text.size() - at);
    // A write interrupted by a signal is retried. Any other failure, or a zero-byte write, gives
    // up quietly.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

void ChildProcess::closeInput() {
  if (terminal_) {
    // In canonical mode this byte ends input only on an empty line, so it must follow the last
    // newline.
    write("\x04");  // end-of-file, typed at the start of a line
    return;
  }
  closeFd(in_);
}

bool ChildProcess::pump(int ms) {
  struct pollfd fds[2];
  int count = 0;
  if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
  if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
  if (count == 0) return false;
  int ready = ::poll(fds, count, ms);
  // A timeout or a poll error still answers true, since the descriptors stay open.
  if (ready <= 0) return true;
  for (int i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    bool isOut = fds[i].fd == outFd_;
    if (n > 0) {
      (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // The end (a terminal answers EIO once the child has gone).
      closeFd(isOut ? outFd_ : errFd_);
    }
  }
  return outFd_ >= 0 || errFd_ >= 0;
}

bool ChildProcess::readUntil(const std::function<bool(const std::string&)>& done, std::chrono::seconds limit) {
  auto end = Clock::now() + limit;
  while (!done(out_)) {
    // Stops when the time is up or pump reports both outputs closed. It then answers whether done
    // holds at that moment.
    if (Clock::now() > end || !pump(50)) return done(out_);
  }
  return true;
}

int ChildProcess::wait(std::chrono::seconds limit) {
  if (status_ != -2) return status_;
  auto end = Clock::now() + limit;
  int raw = 0;
  for (;;) {
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) break;
    if (Clock::now() > end) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      status_ = -1;
      return status_;
    }
    // Once both outputs are closed, pump returns at once, so a 10 ms sleep keeps the loop from
    // spinning.
    if (!pump(50)) ::usleep(10000);
  }
  // A child ended by a signal answers -1, the same as one that timed out.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // What it wrote last is still on its way.
  auto drained = Clock::now() + std::chrono::seconds(5);
  // Keeps reading until both outputs close or five seconds pass.
  while (pump(50) && Clock::now() < drained) {
  }
  return status_;
}

RunResult runToEnd(std::vector<std::string> argv, const std::string& input, const std::string& dir) {
  ChildProcess child(std::move(argv), ChildProcess::Wiring::Pipes, dir);
  child.write(input);
  child.closeInput();
  RunResult result;
  result.status = child.wait();
  result.out = child.out();
  result.err = child.err();
  return result;
}

}  // namespace fm::testing
