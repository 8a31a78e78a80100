// Running the built rcpcnv as a user would, in a temporary folder of its
// own, and capturing what it wrote.

#ifndef RCPCNV_TESTS_RUN_PROGRAM_H_
#define RCPCNV_TESTS_RUN_PROGRAM_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rcpcnv::testing {

// Where the program's standard output goes: a file that is read back
// afterwards, /dev/full, nowhere (closed), a pipe whose reading end is
// already closed, a pipe in non-blocking mode that the test reads
// (ProgramTest::stdout_pipe), or the end of a file in the folder (>>).
enum class Stdout {
  kCapture,
  kDevFull,
  kClosed,
  kBrokenPipe,
  kNonBlockingPipe,
  kAppendToFile,
};

struct RunOptions {
  Stdout stdout_to = Stdout::kCapture;
  std::string stdout_file = {};  // for kAppendToFile
  bool close_stderr = false;
  std::string stderr_file = {};  // when not empty, standard error appends to it
  std::string stdin_file = {};   // when not empty, standard input reads it
  bool close_stdin = false;
  // When not 0, the largest file the program may write (ulimit -f).
  unsigned long file_size_limit = 0;
  // When not 0, the program's soft stack limit in bytes (ulimit -s), and
  // its hard limit: the same when stack_hard_limit is true, none otherwise.
  unsigned long stack_limit = 0;
  bool stack_hard_limit = false;
  // Run in a mount namespace of its own where /dev is an empty tmpfs, so
  // that /dev/null cannot be opened. Needs MountsWork().
  bool without_dev_null = false;
  // Run in a mount namespace of its own where /proc is an empty tmpfs, as in
  // a chroot without it. Needs MountsWork().
  bool without_proc = false;
  // Where the test runs as root, run without root's rights over files, so
  // that the permission bits apply to the program as to the files' owner.
  bool obey_permissions_if_root = false;
  // When not 0, run as this user, with `group` as its primary group and
  // `groups` as its others (as setpriv does; needs root).
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups = {};
  // When not 0, the most descriptors the program may have open (ulimit -n).
  unsigned long open_files_limit = 0;
  // Standard output, standard error or both go to one terminal, whose
  // screen the test reads (RunResult::terminal).
  bool stdout_terminal = false;
  bool stderr_terminal = false;
  // Run in a process group of its own, whose parent (the test) is in
  // another group of the same session, as a shell runs a job: the kernel
  // lets SIGTSTP stop such a group, and discards it for an orphaned one.
  bool own_process_group = false;
  // Signals the program starts with ignored, as under nohup.
  std::vector<int> ignored_signals = {};
  // When not empty, a command that runs the program (strace ...): the
  // program's path and its arguments follow it.
  std::vector<std::string> wrapper = {};
  // For a Windows program: when not empty, the program runs from Windows'
  // own shell (cmd /c) with this redirection after its arguments, such as
  // ">> in.txt", so that its streams are Windows files.
  std::string windows_redirection = {};
};

struct RunResult {
  int status = -1;       // exit status; -1 when killed by a signal
  int signal = 0;        // the signal that killed it, 0 if none
  std::string out;       // standard output (the progress stream)
  std::string err;       // standard error (the console)
  std::string terminal;  // what reached the terminal, both streams in order
  bool core_dumped = false;
};

// Whether the program runs under an emulator, as in a cross build: the
// emulator enforces no hard stack limit of its own.
bool UnderEmulator();

// Whether the program under test is a Windows one (rcpcnv.exe under wine):
// the cases of POSIX files, signals, limits and terminals are not its, and
// it has cases of its own.
bool TestsWindowsProgram();

// Starts the Windows build's stand-in for a virus scanner (hold_file.exe)
// under the emulator with `args`: the file it holds, the file it creates
// once it holds it, and for how many milliseconds. Returns its process id,
// for waitpid. Only where TestsWindowsProgram().
pid_t StartWindowsHolder(const std::vector<std::string>& args);

// Whether this process may make a mount namespace of its own and mount a
// tmpfs in it (root, or unprivileged user namespaces with a mapped root).
bool MountsWork();

// A test whose working folder is a new temporary folder, removed at the end.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Runs rcpcnv with `args` (without the program name) in the folder.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {});

  // Run in two halves, for tests that act while the program runs: Start
  // returns the running program's process id, Finish waits for it.
  pid_t Start(const std::vector<std::string>& args, RunOptions options = {});
  RunResult Finish(pid_t pid);

  std::filesystem::path Path(const std::string& name) const {
    return dir_ / name;
  }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // The names of the files, at any depth in the folder, that are named as
  // the program names its temporary output files.
  std::vector<std::string> TemporaryFiles() const;

  std::filesystem::path dir_;
  int stdout_pipe = -1;  // reading end, for Stdout::kNonBlockingPipe
  int terminal_ = -1;    // the terminal's master end, while a run uses it
};

// A mount namespace of this process's own, whose mounts nobody else sees and
// which go away with the process. False when it cannot be had.
bool EnterPrivateMounts();

// `count` recipes of a few fields each, every one with an ingredient that
// gives a unit warning; 20000 of them give more than 3 MB of output, far
// beyond what a pipe and the program's buffers hold.
std::string ManyRecipes(int count);

// An earlier run's import file, which a run may replace, and which a run
// that fails must keep: longer than the conversions the tests make, so that
// a replacement that kept its tail shows.
inline const std::string kOldImportFile =
    "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n\r\n"
    "     Title: Old recipes, which a failed run must keep, and which are "
    "longer than the new\r\n-----\r\n";

// The four banner lines every run begins with on the console.
std::string Banner();

// The console text of a run that converts `in` into `out`.
std::string ConvertingConsole(const std::string& in, const std::string& out);

}  // namespace rcpcnv::testing

#endif  // RCPCNV_TESTS_RUN_PROGRAM_H_
