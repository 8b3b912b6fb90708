#pragma once
// The kill tests' harness: a forked child writes in a loop and is killed with
// SIGKILL at a random moment, and the test then checks what a new start finds
// on disk. The child tells the parent through a pipe once it is ready and
// after each write that returned; the test sees each of those
// acknowledgements before the round ends. Main thread only (it forks).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string_view>
#include <thread>

namespace vela::test_support {

// Rounds to run: `envName` as a number when it is set and above 0 (more
// rounds by hand), `fallback` otherwise.
inline int KillCount(const char* envName, int fallback) {
    if (const char* text = std::getenv(envName)) {
        const int n = std::atoi(text);
        if (n > 0) return n;
    }
    return fallback;
}

// The child's side: tells the parent it is ready, then runs `writeOne` for
// `firstSeq`, `firstSeq` + 1, ... and acknowledges each number once its write
// returned. Ends the child with 3 when a write fails, 4 when the pipe does.
[[noreturn]] inline void AckEachWrite(int ackFd, int firstSeq, const std::function<bool(int seq)>& writeOne) {
    const int ready = 0;
    if (::write(ackFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) _exit(4);
    for (int seq = firstSeq;; ++seq) {
        if (!writeOne(seq)) _exit(3);
        if (::write(ackFd, &seq, sizeof seq) != static_cast<ssize_t>(sizeof seq)) _exit(4);
    }
}

struct KillRound {
    int round = 0;                     // named in failure messages
    std::string_view childName;        // "the <childName> child stopped by itself"
    int maxAcksBeforeKill = 0;         // 0 to this many writes go by after the child is ready
    std::chrono::microseconds write{};  // how long one write takes; the kill lands within 5/4 of it
};

// One round: forks a child that runs `child(ackFd)` (which ends in
// AckEachWrite), kills it, and hands every number it acknowledged to `onAck`
// in order. Fatal failures end the round; callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
inline void RunKillRound(const KillRound& spec, std::mt19937& random, const std::function<void(int ackFd)>& child,
                         const std::function<void(int seq)>& onAck) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        child(pipeFds[1]);
        _exit(5);
    }
    ::close(pipeFds[1]);

    // Once the child is up, let some writes go by, then kill somewhere
    // inside the next one.
    int seq = 0;
    ASSERT_EQ(::read(pipeFds[0], &seq, sizeof seq), static_cast<ssize_t>(sizeof seq));
    const int waitForAcks = std::uniform_int_distribution<int>(0, spec.maxAcksBeforeKill)(random);
    for (int i = 0; i < waitForAcks; ++i) {
        if (::read(pipeFds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) onAck(seq);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<std::int64_t>(0, spec.write.count() * 5 / 4)(random)));
    ::kill(pid, SIGKILL);
    while (::read(pipeFds[0], &seq, sizeof seq) == static_cast<ssize_t>(sizeof seq)) onAck(seq);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the " << spec.childName << " child stopped by itself in round " << spec.round << " (status " << status
        << ")";
}

}  // namespace vela::test_support
