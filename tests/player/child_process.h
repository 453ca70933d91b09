// A program the tests start as a user would, with its output and errors caught in files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "player/wav_bytes.h"

extern char** environ;

namespace playertest {

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A program started with its output and errors going to files; its input from a file or from a
// pipe the test writes into.
class Child {
 public:
  struct Setup {
    std::string stdinPath = "/dev/null";
    bool stdinPipe = false;
    std::vector<std::string> environment;  // "NAME=value", in place of the test's own
    std::string stdoutPath;                // empty: caught for Result::out
  };

  Child(const std::vector<std::string>& command, const std::string& scratch, const Setup& setup)
      : outPath_(scratch + ".out"), errPath_(scratch + ".err") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (setup.stdinPipe) {
      EXPECT_EQ(pipe(pipeEnds), 0);
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
      posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, setup.stdinPath.c_str(), O_RDONLY,
                                       0);
    }
    if (setup.stdoutPath.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.stdoutPath.c_str(), O_WRONLY,
                                       0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // An entry of the setup replaces the test's own of that name: with both, the child reads the
    // first, and "DISPLAY=" would not take the display away from a test run under Xvfb.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string inherited = *entry;
      const std::string name = inherited.substr(0, inherited.find('=') + 1);
      const bool replaced =
          std::any_of(setup.environment.begin(), setup.environment.end(),
                      [&](const std::string& given) { return given.rfind(name, 0) == 0; });
      if (!replaced)
        environment.push_back(inherited);
    }
    environment.insert(environment.end(), setup.environment.begin(), setup.environment.end());
    std::vector<char*> argv;
    for (const std::string& argument : command)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << command.front();
    if (setup.stdinPipe) {
      close(pipeEnds[0]);
      writeEnd_ = pipeEnds[1];
    }
  }
  ~Child() {
    CloseInput();
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }

  void Feed(const Bytes& bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      ssize_t put = write(writeEnd_, data, left);
      if (put <= 0)
        return;
      data += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  void CloseInput() {
    if (writeEnd_ >= 0)
      close(writeEnd_);
    writeEnd_ = -1;
  }
  void Signal(int number) { kill(pid_, number); }
  Result Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return Collect(status);
  }
  // Gives up after `limit`, leaving the program running (the destructor ends it then).
  std::optional<Result> WaitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        return Collect(status);
      if (std::chrono::steady_clock::now() >= deadline)
        return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  pid_t pid() const { return pid_; }

 private:
  Result Collect(int status) {
    waited_ = true;
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = ReadWhole(outPath_);
    result.err = ReadWhole(errPath_);
    std::filesystem::remove(outPath_);
    std::filesystem::remove(errPath_);
    return result;
  }
  static std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t pid_ = -1;
  int writeEnd_ = -1;
  bool waited_ = false;
  std::string outPath_;
  std::string errPath_;
};

}  // namespace playertest
