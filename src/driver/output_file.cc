#include "driver/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "driver/file_open.h"

namespace rcpcnv {
namespace {

constexpr std::array<int, 3> kCleanupSignals = {SIGINT, SIGTERM, SIGHUP};
// The system's own limit on the links followed in one name.
constexpr int kMaxLinkHops = 40;
// Appended to the output's name, with a dot in front of it, to name the
// temporary file; the X's become a unique text.
constexpr std::string_view kTemporarySuffix = ".rcpcnv-XXXXXX";

// The temporary file that a signal must remove, or null. A signal handler
// can reach nothing but a global; this is the program's only one.
std::atomic<const char*> pending_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the signal handler reads the pointer without a lock");

void RemovePendingTemporary(int signal_number) {
  const char* name = pending_temporary.load();
  if (name != nullptr) ::unlink(name);
  // SA_RESETHAND has put back the default action, and the signal stays
  // blocked while this handler runs: raised again, it ends the process as
  // soon as the handler returns, with the status the signal always gives.
  ::raise(signal_number);
}

// Holds back the cleanup signals for a scope, so that the handler never sees
// a temporary file half made or already renamed.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : kCleanupSignals) sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~CleanupSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The length of the folder part of `path`, its last slash included.
std::size_t FolderPartSize(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Sets `path` to `name` with every symbolic link in its last part followed,
// as far as the links lead (the file at the end may not exist). Returns false
// when the links go too deep or a name is too long.
bool FollowLinks(const char* name, PathText& path) {
  if (!path.Assign(name)) return false;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return true;
    }
    std::array<char, PATH_MAX> link;
    ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
    if (size <= 0 || static_cast<std::size_t>(size) == link.size()) {
      return false;
    }
    std::string_view target(link.data(), static_cast<std::size_t>(size));
    // A relative link is read from the folder of the link itself.
    PathText followed;
    std::string_view folder =
        path.view().substr(0, FolderPartSize(path.view()));
    if (target.front() != '/' && !followed.Assign(folder)) return false;
    if (!followed.Append(target) || !path.Assign(followed.view())) {
      return false;
    }
  }
  return false;
}

// The permission bits of a file created new, as open() would give them.
unsigned NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

bool PathText::Assign(std::string_view text) {
  if (text.size() >= kCapacity) return false;
  size_ = 0;
  return Append(text);
}

bool PathText::Append(std::string_view text) {
  if (text.size() >= kCapacity - size_) return false;
  std::memcpy(data_.data() + size_, text.data(), text.size());
  size_ += text.size();
  data_[size_] = '\0';
  return true;
}

void PathText::Truncate(std::size_t size) {
  size_ = size;
  data_[size_] = '\0';
}

void RemoveTemporaryOnSignals() {
  struct sigaction action = {};
  action.sa_handler = RemovePendingTemporary;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kCleanupSignals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
  for (int signal_number : kCleanupSignals) {
    struct sigaction previous = {};
    if (::sigaction(signal_number, nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;  // as for a run started in the background with nohup
    }
    ::sigaction(signal_number, &action, nullptr);
  }
}

OutputFile::~OutputFile() {
  if (!has_temporary_) return;
  CleanupSignalsHeld held;
  ::unlink(temporary_.c_str());
  pending_temporary.store(nullptr);
}

int OutputFile::Open(const char* name, int input_fd) {
  std::string_view name_text = name;
  struct stat input;
  if (name_text.empty() || name_text.back() == '/' ||
      ::fstat(input_fd, &input) != 0) {
    return -1;
  }
  struct stat existing;
  if (::stat(name, &existing) != 0) {
    // Nothing of that name yet, or a link to a name that does not exist:
    // the new file is made where the link leads, as open() would make it.
    if (errno != ENOENT || !FollowLinks(name, target_)) return -1;
    return CreateTemporary(NewFileMode());
  }
  if (S_ISDIR(existing.st_mode) || SameFile(existing, input)) return -1;
  // Opened without O_CREAT or O_TRUNC: the existing file must be writable,
  // as before, but stays as it is unless it is written in place.
  int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  struct stat opened;
  if (fd < 0) return -1;
  if (::fstat(fd, &opened) != 0 || S_ISDIR(opened.st_mode) ||
      SameFile(opened, input)) {
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(opened.st_mode)) return fd;
  // The name may lead to the file by a way that cannot be followed by name
  // (a /proc descriptor link to a deleted file): the file is then written
  // in place rather than a wrong one replaced.
  struct stat target;
  if (FollowLinks(name, target_) && ::stat(target_.c_str(), &target) == 0 &&
      SameFile(target, opened)) {
    int temporary_fd = CreateTemporary(opened.st_mode & 0777u);
    if (temporary_fd >= 0) {
      ::close(fd);
      return temporary_fd;
    }
  }
  // A folder without write permission, and a file that may be written:
  // written in place as it always was, rather than refused.
  if (::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int OutputFile::CreateTemporary(unsigned mode) {
  // A name too long for the folder would fail for the temporary file alone:
  // the output's part of it is cut to leave room for the dot and the suffix.
  constexpr std::size_t kMaxOwnPart = NAME_MAX - 1 - kTemporarySuffix.size();
  std::string_view target = target_.view();
  std::size_t folder_size = FolderPartSize(target);
  std::string_view own = target.substr(folder_size);
  if (own.empty() || !temporary_.Assign(target.substr(0, folder_size)) ||
      !temporary_.Append(".") ||
      !temporary_.Append(own.substr(0, kMaxOwnPart)) ||
      !temporary_.Append(kTemporarySuffix)) {
    return -1;
  }
  CleanupSignalsHeld held;
  int fd = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    ::close(fd);
    ::unlink(temporary_.c_str());
    return -1;
  }
  has_temporary_ = true;
  pending_temporary.store(temporary_.c_str());
  return fd;
}

bool OutputFile::Commit(int* error) {
  if (!has_temporary_) return true;
  CleanupSignalsHeld held;
  bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!renamed) {
    *error = errno;
    ::unlink(temporary_.c_str());
  }
  has_temporary_ = false;
  pending_temporary.store(nullptr);
  return renamed;
}

}  // namespace rcpcnv
