#pragma once

// A program run as a person runs it from a shell: its standard input fed line by line, its
// output read as it comes, either through pipes or through a terminal (a pseudo-terminal that
// stands for the person's screen and keyboard).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace fm::testing {

class ChildProcess {
 public:
  enum class Wiring {
    Pipes,     // standard input, output and error each a pipe of their own
    Terminal,  // all three the same terminal, as in an interactive shell
  };

  // Starts `argv[0]` with the arguments in `dir` (empty: the current folder).
  ChildProcess(std::vector<std::string> argv, Wiring wiring, const std::string& dir = "");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Writes to its standard input.
  void write(const std::string& text);
  // Ends its standard input (a pipe is closed; a terminal sends end-of-file).
  void closeInput();
  // Reads what it writes until `done` holds for the standard output read so far (through a
  // terminal: everything it wrote), or until it exits, or until `limit` passes. Answers
  // whether `done` held.
  bool readUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::seconds limit = std::chrono::seconds(60));
  // Waits for it to end (reading its output meanwhile) and answers its exit status (-1 when
  // it was killed or did not end within `limit`, after which it is killed).
  int wait(std::chrono::seconds limit = std::chrono::seconds(120));

  // Standard output read so far (through a terminal: everything it wrote); standard error
  // read so far (pipes only).
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads whatever is ready, waiting up to `ms`; false once nothing more can come.
  bool pump(int ms);

  pid_t pid_ = -1;
  int in_ = -1, outFd_ = -1, errFd_ = -1;  // a terminal: all three are the terminal's side
  bool terminal_ = false;
  int status_ = -2;
  std::string out_, err_;
};

// A program run to its end through pipes, with `input` as its standard input, in `dir`: its exit
// status and both outputs.
struct RunResult {
  int status = -1;
  std::string out, err;
};
RunResult runToEnd(std::vector<std::string> argv, const std::string& input = "", const std::string& dir = "");

}  // namespace fm::testing
