#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rcpcnv::testing {
namespace fs = std::filesystem;

// mkdtemp replaces the X's in the string's own buffer, so afterwards templ holds the real folder
// name.
ProgramTest::ProgramTest() {
  std::string templ = (fs::temp_directory_path() / "rcpcnv-e2e-XXXXXX");
  char* made = ::mkdtemp(templ.data());
  EXPECT_NE(made, nullptr);
  dir_ = templ;
}

// A test may have taken permission bits off the folder, which would keep its entries from being
// listed or removed, so the owner's bits come back first. The error_code overloads report failure
// without throwing, as a destructor must not throw.
ProgramTest::~ProgramTest() {
  std::error_code ignored;
  fs::permissions(dir_, fs::perms::owner_all, ignored);
  fs::remove_all(dir_, ignored);
}

RunResult ProgramTest::Run(const std::vector<std::string>& args,
                           RunOptions options) {
  return Finish(Start(args, options));
}

// A new namespace starts as a copy whose mounts may still be shared with the old one. Making the
// whole tree private stops later mounts from spreading back to the rest of the system.
bool EnterPrivateMounts() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

namespace {

// The command line that runs a program of the build: the emulator's of a
// cross build, nothing for a native one. The last entry only ends the list.
const char* const kBuiltEmulatorWords[] = {RCPCNV_BUILT_EMULATOR nullptr};

// The program under test, $RCPCNV_PROGRAM where it is set (such as the
// Windows build's rcpcnv.exe), otherwise the one this build made.
const std::string& Program() {
  static const std::string program = [] {
    const char* chosen = std::getenv("RCPCNV_PROGRAM");
    return std::string(
        chosen != nullptr && *chosen != '\0' ? chosen : RCPCNV_BUILT_PROGRAM);
  }();
  return program;
}

// The words of the command line that runs the program under test: for a
// program given by $RCPCNV_PROGRAM, those of $RCPCNV_PROGRAM_EMULATOR,
// separated by blanks (wine, for a Windows program), otherwise the
// emulator of this build.
const std::vector<std::string>& EmulatorWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> split;
    const char* chosen = std::getenv("RCPCNV_PROGRAM");
    if (chosen == nullptr || *chosen == '\0') {
      for (const char* word : kBuiltEmulatorWords) {
        if (word != nullptr) split.emplace_back(word);
      }
      return split;
    }
    const char* emulator = std::getenv("RCPCNV_PROGRAM_EMULATOR");
    std::istringstream line(emulator != nullptr ? emulator : "");
    for (std::string word; line >> word;) split.push_back(word);
    return split;
  }();
  return words;
}

// Root passes the permission bits through two capabilities. Taken out of the
// bounding and inheritable sets, they are gone for the program this process
// executes too, which then meets the bits as the files' owner does. (Running
// it as another user instead needs a build folder that user can reach.)
bool DropFilePermissionOverride() {
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  }
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface splits each 64-bit set over two structures. capget fills in the
  // current sets first, so that capset changes the inheritable one and leaves permitted and
  // effective as they were.
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (__user_cap_data_struct& set : data) set.inheritable = 0;
  return ::syscall(SYS_capset, &header, data) == 0 &&
         ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}

// In the child, before exec: the standard descriptors and limits that
// `options` ask for. Returns false when one cannot be had.
bool PrepareChild(const RunOptions& options, const std::string& out_path,
                  const std::string& err_path, int pipe_end,
                  const char* terminal) {
  if (!options.stdin_file.empty()) {
    int in = ::open(options.stdin_file.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) return false;
    ::close(in);
  }
  int out = -1;
  switch (options.stdout_to) {
    case Stdout::kCapture:
      out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case Stdout::kDevFull:
      out = ::open("/dev/full", O_WRONLY);
      break;
    case Stdout::kClosed:
      break;
    case Stdout::kBrokenPipe: {
      int ends[2];
      if (::pipe(ends) != 0) return false;
      ::close(ends[0]);
      out = ends[1];
      break;
    }
    case Stdout::kNonBlockingPipe:
      out = pipe_end;
      if (::fcntl(out, F_SETFL, O_NONBLOCK) != 0) return false;
      break;
    case Stdout::kAppendToFile:
      out = ::open(options.stdout_file.c_str(), O_WRONLY | O_APPEND);
      break;
  }
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
  } else {
    ::close(STDOUT_FILENO);
  }
  int err = options.stderr_file.empty()
                ? ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                : ::open(options.stderr_file.c_str(), O_WRONLY | O_APPEND);
  if (err < 0) return false;
  ::dup2(err, STDERR_FILENO);
  ::close(err);
  if (terminal != nullptr) {
    int screen = ::open(terminal, O_RDWR | O_NOCTTY);
    termios mode;
    if (screen < 0 || ::tcgetattr(screen, &mode) != 0) return false;
    // Raw: the bytes reach the screen as they are written.
    ::cfmakeraw(&mode);
    if (::tcsetattr(screen, TCSANOW, &mode) != 0) return false;
    if (options.stdout_terminal) ::dup2(screen, STDOUT_FILENO);
    if (options.stderr_terminal) ::dup2(screen, STDERR_FILENO);
    ::close(screen);
  }
  if (options.close_stderr) ::close(STDERR_FILENO);
  if (options.close_stdin) ::close(STDIN_FILENO);
  if (options.file_size_limit != 0) {
    rlimit limit = {options.file_size_limit, options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (options.stack_limit != 0) {
    rlimit limit = {options.stack_limit, options.stack_hard_limit
                                             ? options.stack_limit
                                             : RLIM_INFINITY};
    if (::setrlimit(RLIMIT_STACK, &limit) != 0) return false;
  }
  if (options.without_dev_null &&
      (!EnterPrivateMounts() ||
       ::mount("none", "/dev", "tmpfs", 0, "size=16k") != 0)) {
    return false;
  }
  if (options.without_proc &&
      (!EnterPrivateMounts() ||
       ::mount("none", "/proc", "tmpfs", 0, "size=16k") != 0)) {
    return false;
  }
  if (options.obey_permissions_if_root && ::geteuid() == 0 &&
      !DropFilePermissionOverride()) {
    return false;
  }
  if (options.user != 0 &&
      (::setgroups(options.groups.size(), options.groups.data()) != 0 ||
       ::setresgid(options.group, options.group, options.group) != 0 ||
       ::setresuid(options.user, options.user, options.user) != 0)) {
    return false;
  }
  if (options.open_files_limit != 0) {
    rlimit limit = {options.open_files_limit, options.open_files_limit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  }
  return true;
}

}  // namespace

bool UnderEmulator() { return !EmulatorWords().empty(); }

bool TestsWindowsProgram() { return Program().ends_with(".exe"); }

pid_t StartWindowsHolder(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& word : EmulatorWords()) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  // The Windows build makes it in tests/ beside the program.
  std::string holder =
      (fs::path(Program()).parent_path() / "tests" / "hold_file.exe").string();
  argv.push_back(holder.data());
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0);
  return pid;
}

// Tries the mount in a child, so that the calling process keeps its own namespace. The tmpfs is
// unmounted before rmdir, which can't remove a folder that is a mount point.
bool MountsWork() {
  pid_t pid = ::fork();
  if (pid == 0) {
    char folder[] = "/tmp/rcpcnv-mount-XXXXXX";
    bool works = ::mkdtemp(folder) != nullptr && EnterPrivateMounts() &&
                 ::mount("none", folder, "tmpfs", 0, "size=16k") == 0;
    ::umount(folder);
    ::rmdir(folder);
    ::_exit(works ? 0 : 1);
  }
  int wait_status = 0;
  // The test of pid comes first because a failed fork gives -1, which waitpid would take to mean
  // any child.
  return pid > 0 && ::waitpid(pid, &wait_status, 0) == pid &&
         WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

pid_t ProgramTest::Start(const std::vector<std::string>& args,
                         RunOptions options) {
  std::string out_path = dir_ / ".stdout";
  std::string err_path = dir_ / ".stderr";
  int ends[2] = {-1, -1};
  if (options.stdout_to == Stdout::kNonBlockingPipe) {
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  }
  const char* terminal = nullptr;
  if (options.stdout_terminal || options.stderr_terminal) {
    terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(terminal_, 0);
    EXPECT_EQ(::grantpt(terminal_), 0);
    EXPECT_EQ(::unlockpt(terminal_), 0);
    terminal = ::ptsname(terminal_);
  }
  // Opened here, so that a run as another user needs no way to the build
  // folder.
  int program = ::open(Program().c_str(), O_RDONLY | O_CLOEXEC);
  // Looked up before the fork, as the child may only make system calls.
  const std::vector<std::string>& emulator = EmulatorWords();
  EXPECT_GE(program, 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The program starts as from a shell, whatever the test process ignores.
    ::signal(SIGPIPE, SIG_DFL);
    for (int signal_number : options.ignored_signals) {
      ::signal(signal_number, SIG_IGN);
    }
    if (options.own_process_group && ::setpgid(0, 0) != 0) ::_exit(125);
    if (::chdir(dir_.c_str()) != 0) ::_exit(127);
    if (!PrepareChild(options, out_path, err_path, ends[1], terminal)) {
      ::_exit(126);
    }
    std::vector<char*> argv;
    for (const std::string& arg : options.wrapper) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    for (const std::string& word : emulator) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    // An emulator run as another user is given the program through the
    // descriptor opened above, as that user may have no way to the build
    // folder.
    std::string program_path = Program();
    if (!emulator.empty() && options.user != 0 &&
        ::fcntl(program, F_SETFD, 0) == 0) {
      program_path = "/proc/self/fd/" + std::to_string(program);
    }
    // Wine's drive Z: is the root folder.
    std::string shell = "cmd";
    std::string shell_switch = "/c";
    std::string command = "Z:" + program_path;
    std::replace(command.begin(), command.end(), '/', '\\');
    for (const std::string& arg : args) command += " " + arg;
    command += " " + options.windows_redirection;
    if (options.windows_redirection.empty()) {
      argv.push_back(program_path.data());
      for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
      }
    } else {
      for (std::string* word : {&shell, &shell_switch, &command}) {
        argv.push_back(word->data());
      }
    }
    argv.push_back(nullptr);
    // A wrapper and an emulator are given the program by its path.
    if (!options.wrapper.empty()) ::execvp(argv[0], argv.data());
    if (emulator.empty()) ::fexecve(program, argv.data(), environ);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(program);
  EXPECT_GT(pid, 0);
  if (ends[1] >= 0) ::close(ends[1]);
  stdout_pipe = ends[0];
  return pid;
}

RunResult ProgramTest::Finish(pid_t pid) {
  std::string out_path = dir_ / ".stdout";
  std::string err_path = dir_ / ".stderr";
  RunResult result;
  // The terminal is drained before waitpid: a program that fills the terminal's buffer blocks in
  // write and would not end while nobody reads.
  if (terminal_ >= 0) {
    // Read until the program's end has closed (EIO), which it does when the
    // program ends.
    std::array<char, 4096> screen;
    for (;;) {
      ssize_t n = ::read(terminal_, screen.data(), screen.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.terminal.append(screen.data(), static_cast<std::size_t>(n));
    }
    ::close(terminal_);
    terminal_ = -1;
  }
  int wait_status = 0;
  EXPECT_EQ(::waitpid(pid, &wait_status, 0), pid);
  // An exit with 3 gives status 3 and signal 0; a kill by SIGKILL leaves status at -1 and sets
  // signal to 9.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) {
    result.signal = WTERMSIG(wait_status);
    result.core_dumped = WCOREDUMP(wait_status);
  }
  // Only kCapture creates .stdout, and .stderr is absent when stderr_file was used, in which case
  // ReadFile gives an empty string. Both are removed afterwards, so that a later run can't pick up
  // this one's output.
  if (Exists(".stdout")) result.out = ReadFile(".stdout");
  result.err = ReadFile(".stderr");
  fs::remove(out_path);
  fs::remove(err_path);
  return result;
}

// ASSERT_TRUE returns from this function only, so the calling test goes on after a failure.
void ProgramTest::WriteFile(const std::string& name,
                            const std::string& bytes) const {
  std::ofstream file(Path(name), std::ios::binary);
  file << bytes;
  ASSERT_TRUE(file.good());
}

// A file that is missing or can't be opened reads as an empty string; use Exists to tell it from
// an empty file.
std::string ProgramTest::ReadFile(const std::string& name) const {
  std::ifstream file(Path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// symlink_status doesn't follow links, so a dangling symbolic link counts as existing.
bool ProgramTest::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(Path(name)));
}

std::vector<std::string> ProgramTest::TemporaryFiles() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(dir_)) {
    // Only the last path component is matched and returned, so sub/a.rcpcnv-1 is listed as
    // a.rcpcnv-1.
    std::string name = entry.path().filename();
    if (name.find(".rcpcnv-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// The number goes into the title, the directions and the first ingredient, so each record differs:
// the second has "Recipe 2" and "2 c water". A count of 0 gives an empty string.
std::string ManyRecipes(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    bytes += "\"Recipe " + n +
             "\",\"\",\"Soups\",\"\",\"\",\"\",\"\",\"\",\"\"," +
             "\"\",\"\",\"\",\"Simmer for " + n + " minutes.\",\"\",\"4\"," +
             "\"" + n + " c water\",\"1 box noodles\"\r\n";
  }
  return bytes;
}

std::string Banner() {
  return "\r\n"
         "MKC to DK File Conversion Utility - v1.1\r\n"
         "     Copyright (c) 2026 the RCPCNV authors. Free to use and "
         "share.\r\n"
         "\r\n";
}

// The names appear just as passed: for a and b, the banner is followed by "Converting a -----> b"
// and an empty line.
std::string ConvertingConsole(const std::string& in, const std::string& out) {
  return Banner() + "Converting " + in + " -----> " + out + "\r\n\r\n";
}

}  // namespace rcpcnv::testing
