// orvfuzz SEED COUNT [PROGRAM] [DAMAGE]: runs the bad-input cases SEED ..
// SEED + COUNT - 1, each in a child process of its own under a time limit,
// and prints every case that found a fault (a signal, a sanitizer report, an
// escaped exception, a run that never ends, a data file changed that the
// run only reads) with its damage and keys, then a summary. PROGRAM limits
// the cases to one program (GRAX, HULV, ...), DAMAGE to one kind (truncate,
// bytes, real, count, code, partial, resource, block, handover, keys, and
// amounts, printer, files, limits, values, disk, lines and ledgers, which run only
// when named). Of the programs that only
// read, and over a failing printer, it counts how each report came out
// (stopped at a damaged invoice, printed whole, given up, ...). "orvfuzz SEED 1 ...
// --keep FOLDER" runs one case in this process and leaves its damaged data
// files in FOLDER. Exit status 1 when any case found a fault.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/fuzz/fuzz_cases.h"

namespace {

constexpr int kCaseSeconds = 60;

// A case out of time tells what it was, then ends by the alarm.
void out_of_time(int) {
  const char* what = orv::fuzz::case_underway();
  (void)!write(1, "HANG ", 5);
  (void)!write(1, what, std::strlen(what));
  (void)!write(1, "\n", 1);
  signal(SIGALRM, SIG_DFL);
  raise(SIGALRM);
}

int damage_of(const std::string& name) {
  for (int d = 0; d < static_cast<int>(orv::fuzz::Damage::kDamageCount); ++d)
    if (name == orv::fuzz::damage_name(static_cast<orv::fuzz::Damage>(d))) return d;
  return -2;
}

void print(uint64_t n, const orv::fuzz::CaseResult& r, bool all) {
  if (!r.fault && !all) return;
  std::printf("%s case %llu %s\n  damage: %s\n  keys: %s\n  ending: %s\n", r.fault ? "FAULT" : "ok",
              static_cast<unsigned long long>(n), r.program.c_str(), r.what.c_str(), r.keys.c_str(),
              r.ending.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orvfuzz SEED COUNT [PROGRAM|-] [DAMAGE|-] [--keep FOLDER] [--all]\n");
    return 2;
  }
  const uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const uint64_t count = std::strtoull(argv[2], nullptr, 10);
  orv::fuzz::CaseOptions options;
  bool all = false;
  for (int a = 3; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--keep" && a + 1 < argc) {
      options.keep_folder = argv[++a];
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "-") {
    } else if (damage_of(arg) >= 0) {
      options.damage = damage_of(arg);
    } else {
      options.program = arg;
    }
  }
  if (!options.keep_folder.empty()) {
    const orv::fuzz::CaseResult r = orv::fuzz::run_case(seed, options);
    print(seed, r, true);
    return r.fault ? 1 : 0;
  }
  orv::fuzz::load_programs();
  std::map<std::string, int> faults, cases, outcomes;
  int crashed = 0;
  for (uint64_t n = seed; n < seed + count; ++n) {
    std::fflush(stdout);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 3;
    const pid_t child = fork();
    if (child == 0) {
      close(pipe_fds[0]);
      signal(SIGALRM, out_of_time);
      alarm(kCaseSeconds);
      const orv::fuzz::CaseResult r = orv::fuzz::run_case(n, options);
      print(n, r, all);
      std::fflush(stdout);
      const std::string tag = r.program + " " + r.what.substr(0, r.what.find(':')) + "\n" + r.outcome;
      (void)!write(pipe_fds[1], tag.data(), tag.size());
      _exit(r.fault ? 3 : 0);
    }
    close(pipe_fds[1]);
    std::string tag;
    char buf[256];
    for (ssize_t got; (got = read(pipe_fds[0], buf, sizeof buf)) > 0;) tag.append(buf, static_cast<size_t>(got));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (tag.empty()) tag = "(died before its end)";
    // How a report came out, for the programs that only read.
    if (const size_t nl = tag.find('\n'); nl != std::string::npos) {
      if (nl + 1 < tag.size()) ++outcomes[tag.substr(0, tag.find(' ')) + ": " + tag.substr(nl + 1)];
      tag.resize(nl);
    }
    ++cases[tag];
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
    ++faults[tag];
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 3)) {
      ++crashed;
      std::printf("FAULT case %llu: %s %d (%s)\n", static_cast<unsigned long long>(n),
                  WIFSIGNALED(status) ? "signal" : "exit status",
                  WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status), tag.c_str());
    }
  }
  int total = 0;
  for (const auto& [tag, c] : cases) {
    std::printf("%-24s %5d cases %4d faults\n", tag.c_str(), c, faults[tag]);
    total += faults[tag];
  }
  for (const auto& [outcome, c] : outcomes) std::printf("%-40s %5d cases\n", outcome.c_str(), c);
  std::printf("%llu cases, %d faults (%d crashes or hangs)\n", static_cast<unsigned long long>(count), total, crashed);
  return total > 0 ? 1 : 0;
}
