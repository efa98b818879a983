// A program killed at every moment it changes a file, for tests that a kill
// (SIGKILL) loses nothing: the body runs in a
// child process that this one traces, and the child is killed as it is about
// to make its n-th change to a file (a write to a file, a truncation, a
// rename, a removal, a copy), so the files show every state the
// body can leave them in, one after the other. Header-only; x86-64 Linux.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace orv::test {

struct KillPointRun {
  int changes = 0;       // the changes made (all of them, when not killed)
  bool killed = false;   // killed before its kill_at-th change
  int exit_status = -1;  // the body's answer when it ran to its end
};

namespace kill_points_detail {

// The descriptor names a file (not the terminal, a pipe or a device), on
// any file system: a folder in memory (/dev/shm) too.
inline bool names_a_file(pid_t pid, unsigned long long fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", static_cast<int>(pid), fd);
  struct stat target {};
  return stat(link, &target) == 0 && S_ISREG(target.st_mode);
}

inline bool changes_a_file(pid_t pid, const user_regs_struct& r) {
  switch (r.orig_rax) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fallocate:
      return names_a_file(pid, r.rdi);
    case SYS_sendfile:
    case SYS_copy_file_range:
      return names_a_file(pid, r.rdi) || names_a_file(pid, r.rsi);
    // A file created empty is a state the next change shows too; the
    // platform's opens of its lock table would only add kills of no account.
    case SYS_open:
      return (r.rsi & O_TRUNC) != 0;
    case SYS_openat:
      return (r.rdx & O_TRUNC) != 0;
    case SYS_creat:
    case SYS_truncate:
    case SYS_rename:
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_link:
    case SYS_linkat:
      return true;
    default:
      return false;
  }
}

// The calls that may change a file: only these stop the child (a filter of
// seccomp hands them to the tracer), so the rest run at full speed.
inline constexpr int kChangingCalls[] = {
    SYS_write,    SYS_pwrite64, SYS_writev,   SYS_pwritev,  SYS_pwritev2,   SYS_ftruncate, SYS_fallocate,
    SYS_sendfile, SYS_copy_file_range, SYS_open, SYS_openat, SYS_creat,  SYS_truncate,  SYS_rename,
    SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat, SYS_link,     SYS_linkat};

inline void trace_changing_calls() {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  for (const int call : kChangingCalls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) _exit(125);
}

}  // namespace kill_points_detail

// Runs body in a traced child; kill_at 0 lets it run to its end.
inline KillPointRun run_killed_at(int kill_at, const std::function<int()>& body) {
  KillPointRun out;
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    kill_points_detail::trace_changing_calls();
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL));
  int signal = 0;
  for (;;) {
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    signal = 0;
    if (waitpid(pid, &status, 0) < 0) break;
    if (WIFEXITED(status)) {
      out.exit_status = WEXITSTATUS(status);
      break;
    }
    if (WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
      signal = WSTOPSIG(status) == SIGSTOP || WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
      continue;
    }
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
    if (kill_points_detail::changes_a_file(pid, regs) && ++out.changes == kill_at) {
      --out.changes;  // it is not made
      out.killed = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  return out;
}

// The files of a folder by name: not its links (the program files, linked
// to the build's, which no test may write) nor the platform's own
// (".ORVLOCKS").
inline std::map<std::string, std::string> folder_files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || e.is_symlink() || e.hard_link_count() > 1 || name[0] == '.') continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// The folder's files put back as folder_files gave them: others removed.
inline void restore_folder_files(const std::string& folder, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : folder_files(folder))
    if (files.count(name) == 0) std::filesystem::remove(std::filesystem::path(folder) / name);
  for (const auto& [name, bytes] : files) std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << bytes;
}

// The body killed before each of its changes in turn, from a fresh start
// (prepare) each time, and check called on what each kill left; then once
// run to its end and checked. Returns the changes of the uninterrupted run.
// check gets the kill's number (0 for the run to the end).
inline int for_each_kill_point(const std::function<void()>& prepare, const std::function<int()>& body,
                               const std::function<void(int)>& check) {
  prepare();
  const KillPointRun whole = run_killed_at(0, body);
  check(0);
  for (int k = 1; k <= whole.changes; ++k) {
    prepare();
    run_killed_at(k, body);
    check(k);
  }
  return whole.changes;
}

}  // namespace orv::test
