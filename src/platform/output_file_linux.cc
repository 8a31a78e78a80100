#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/file_attributes_linux.h"
#include "platform/file_identity_linux.h"
#include "platform/output_file_state.h"
#include "platform/process_posix.h"

namespace rcpcnv {
namespace {

// A file name of fixed capacity: room for any path the system accepts.
class PathText {
 public:
  static constexpr std::size_t kCapacity = PATH_MAX + 32;

  // Both return false, and leave the text as it was, when the result would
  // not fit.
  [[nodiscard]] bool Assign(std::string_view text);
  [[nodiscard]] bool Append(std::string_view text);

  std::string_view view() const { return {data_.data(), size_}; }
  const char* c_str() const { return data_.data(); }

 private:
  std::array<char, kCapacity> data_{};
  std::size_t size_ = 0;
};

}  // namespace

class LinuxOutputFile final : public OutputFile {
 public:
  LinuxOutputFile() = default;
  ~LinuxOutputFile() override;

  int OpenFile(const char* name, const FileIdentity& input) override;
  bool Commit(int* error) override;
  std::string_view left_temporary() const override { return left_.view(); }
  bool found_stranger() const override { return stranger_; }
  bool Discard() override;
  bool conversion_kept() const override { return stranger_moved_; }

 private:
  // Opens the folder part of `path` as folder_fd_, the kernel following
  // the links in it by its own rules, from folder_fd_ when there is one (the
  // folder of the link that gave `path`), else from the working folder, and
  // sets name_ to the rest. False, with the refusal noted, when it cannot.
  bool EnterFolder(std::string_view path);
  // Refuses the link name_ in folder_fd_ whose text ends in '/'; returns -1.
  int RefuseFolderLink();
  // O_CREAT where folder_fd_ is sticky, else 0.
  int CreateInSticky() const;
  // Sets *text to `name` in folder_fd_ as the names walked spell it; false
  // when they are not known or it does not fit.
  bool SpellInFolder(std::string_view name, PathText* text) const;
  // The steps of Open for a new output, for an existing one that is written
  // in place (the last link followed by the system when `follow`), and for
  // an existing regular one open as `fd` (for reading too when
  // `readable`), which `found` describes.
  int CreateNew();
  int OpenInPlace(bool follow, const FileIdentity& input);
  int ReplaceRegular(int fd, bool readable, const struct stat& found,
                     const FileIdentity& input);
  // What is wrong with the output open as `fd` (kNone: nothing), which
  // `found` described before it was opened (null: a file that is not
  // regular); *opened is set to what it is now.
  static OutputRefusal CheckOpened(int fd, const struct stat* found,
                                   const FileIdentity& input,
                                   struct stat* opened);
  // Creates the temporary file beside name_ in folder_fd_, with permission
  // bits `mode` as the kernel gives them. Returns its descriptor, or -1 with
  // the refusal noted: a folder whose files cannot be renamed, or no temporary
  // file.
  int CreateTemporary(mode_t mode);
  // Removes the temporary file again, naming it where it is left; errno is
  // kept.
  void RemoveTemporary();
  // Names the temporary file that could not be removed, as errno tells.
  void NameLeft();
  // Give the temporary file the output's name: where nothing has it, or
  // where the file checked still has it. 0, the error number of a failure,
  // or EEXIST with stranger_ set where another file has the name.
  int PutNew();
  int ReplaceChecked();
  // Returns `error`, noting a stranger where it is EEXIST.
  int Failed(int error) {
    if (error == EEXIST) stranger_ = true;
    return error;
  }
  // Whether the file `name` in the output's folder is the one checked.
  bool IsChecked(const char* name) const;

  int folder_fd_ = -1;         // the output's folder, held from Open on
  PathText name_;              // the output's name in folder_fd_
  PathText spelled_;           // folder_fd_'s path, as the names given spell it
  bool spelled_known_ = true;  // spelled_ held every name given
  PathText left_;  // the temporary file that a failed Commit could not remove
  PendingTemporary temporary_;  // while has_temporary_
  bool has_temporary_ = false;
  // The existing output that was checked, which only it may replace.
  bool replaces_ = false;
  int checked_fd_ = -1;
  dev_t checked_device_ = 0;
  ino_t checked_inode_ = 0;
  bool stranger_ = false;
  bool stranger_moved_ = false;  // it had to stay at the temporary name
};

namespace {

// How a folder on the way to the output is held: for the names in it only.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

bool OnProc(int folder_fd) {
  struct statfs system;
  return ::fstatfs(folder_fd, &system) == 0 &&
         static_cast<unsigned long>(system.f_type) == PROC_SUPER_MAGIC;
}

// Whether the folder open as `folder_fd` (O_PATH) keeps every file in it from
// being renamed or removed (chattr +a, +i), so that no finished conversion
// could take its name there. statx tells without reading the folder (a
// drop-box folder, 0333, may not be read); where it does not, the flags are
// read through a descriptor opened for reading. A file system without these
// flags is taken as having neither: the rename then says what stops it.
OutputRefusal LockedFolder(int folder_fd) {
  struct statx extended;
  constexpr std::uint64_t kBoth = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  if (::statx(folder_fd, "", AT_EMPTY_PATH, 0, &extended) == 0 &&
      (extended.stx_attributes_mask & kBoth) == kBoth) {
    if ((extended.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) {
      return OutputRefusal::kImmutable;
    }
    if ((extended.stx_attributes & STATX_ATTR_APPEND) != 0) {
      return OutputRefusal::kAppendOnly;
    }
    return OutputRefusal::kNone;
  }
  int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return OutputRefusal::kNone;
  int flags = 0;
  bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  if (!read) return OutputRefusal::kNone;
  if ((flags & FS_IMMUTABLE_FL) != 0) return OutputRefusal::kImmutable;
  if ((flags & FS_APPEND_FL) != 0) return OutputRefusal::kAppendOnly;
  return OutputRefusal::kNone;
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

LinuxOutputFile::~LinuxOutputFile() {
  if (has_temporary_) RemoveTemporary();
  if (checked_fd_ >= 0) ::close(checked_fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

// Takes the output's name to the folder and name of the file it stands for.
// The kernel follows every link, by its own rules for sticky folders and its
// own limit; a link as the last part is read here only for the name of what
// it leads to, which is the file replaced or created. A link in /proc that
// stands for an open file (/dev/stdout, /proc/self/fd/N) is followed by the
// system, as no name leads there: a FIFO, device or terminal is written in
// place, and a regular file only replaced when the name the link gives still
// leads to it.
int LinuxOutputFile::OpenFile(const char* name, const FileIdentity& input) {
  std::string_view name_text = name;
  PathText path;
  if (!path.Assign(name_text)) {
    return Refuse(OutputRefusal::kCannotCreate, ENAMETOOLONG);
  }
  bool through_proc = false;
  struct stat proc_target = {};
  struct stat info = {};
  for (;;) {
    if (!EnterFolder(path.view())) return -1;
    int found =
        ::fstatat(folder_fd_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    if (found != 0 && (errno != ENOENT || through_proc)) {
      return Refuse(
          through_proc ? OutputRefusal::kChanged : OutputRefusal::kCannotCreate,
          errno);
    }
    if (found != 0) return CreateNew();
    if (!S_ISLNK(info.st_mode)) break;
    // The kernel's look through the link: a link it would not follow, or a
    // loop, is refused with its reason. A dangling link leads to the file
    // to create.
    int probe = ::openat(folder_fd_, name_.c_str(), O_PATH | O_CLOEXEC);
    if (probe >= 0) {
      ::close(probe);
    } else if (errno != ENOENT) {
      return Refuse(errno == EACCES ? OutputRefusal::kCannotWrite
                                    : OutputRefusal::kCannotCreate,
                    errno);
    }
    if (OnProc(folder_fd_)) {
      if (::fstatat(folder_fd_, name_.c_str(), &proc_target, 0) != 0) {
        return Refuse(OutputRefusal::kCannotCreate, errno);
      }
      if (!S_ISREG(proc_target.st_mode)) return OpenInPlace(true, input);
      through_proc = true;
    }
    std::array<char, PATH_MAX> link;
    ssize_t size =
        ::readlinkat(folder_fd_, name_.c_str(), link.data(), link.size());
    if (size < 0) return Refuse(OutputRefusal::kCannotCreate, errno);
    if (size == 0 || static_cast<std::size_t>(size) == link.size() ||
        !path.Assign({link.data(), static_cast<std::size_t>(size)})) {
      return Refuse(OutputRefusal::kCannotCreate, ENAMETOOLONG);
    }
    if (path.view().back() == '/') return RefuseFolderLink();
  }
  if (through_proc && (info.st_dev != proc_target.st_dev ||
                       info.st_ino != proc_target.st_ino)) {
    return Refuse(OutputRefusal::kChanged, 0);
  }
  if (S_ISDIR(info.st_mode)) return Refuse(OutputRefusal::kDirectory, 0);
  if (S_ISSOCK(info.st_mode)) return Refuse(OutputRefusal::kSocket, 0);
  if (!S_ISREG(info.st_mode)) return OpenInPlace(false, input);
  // Opened without O_TRUNC: the existing file must be writable, as it
  // always had to be, but stays as it is. It is opened for reading too
  // where it may be read, for its first byte; one that may not be read is
  // opened for writing alone, to tell why it is refused.
  constexpr int kExisting = O_NOCTTY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::openat(folder_fd_, name_.c_str(),
                    O_RDWR | kExisting | CreateInSticky(), 0666);
  bool readable = fd >= 0 || errno != EACCES;
  if (!readable) {
    fd = ::openat(folder_fd_, name_.c_str(),
                  O_WRONLY | kExisting | CreateInSticky(), 0666);
  }
  if (fd < 0) return Refuse(OutputRefusal::kCannotWrite, errno);
  return ReplaceRegular(fd, readable, info, input);
}

// In a sticky folder an existing file is opened as a new one would be, with
// O_CREAT, so that the kernel's rules for sticky folders (protected_regular,
// protected_fifos) keep another user's file there.
int LinuxOutputFile::CreateInSticky() const {
  struct stat folder;
  bool sticky =
      ::fstat(folder_fd_, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0;
  return sticky ? O_CREAT : 0;
}

// A link whose text ends in '/' stands for a folder, as a name that ends
// so does: one that is there is refused as a folder, one that is not as a
// file that cannot be made.
int LinuxOutputFile::RefuseFolderLink() {
  struct stat target;
  if (::fstatat(folder_fd_, name_.c_str(), &target, 0) != 0) {
    return Refuse(OutputRefusal::kCannotCreate, errno);
  }
  return S_ISDIR(target.st_mode)
             ? Refuse(OutputRefusal::kDirectory, 0)
             : Refuse(OutputRefusal::kCannotCreate, ENOTDIR);
}

bool LinuxOutputFile::SpellInFolder(std::string_view name,
                                    PathText* text) const {
  return spelled_known_ && text->Assign(spelled_.view()) &&
         (text->view().empty() || text->view() == "/" || text->Append("/")) &&
         text->Append(name);
}

// The folder part is handed to the kernel whole, in pieces below its limit
// on a name's length where it is longer.
bool LinuxOutputFile::EnterFolder(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view own =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string_view folder = slash == std::string_view::npos ? "."
                            : slash == 0                    ? "/"
                                         : path.substr(0, slash);
  if (folder[0] == '/') spelled_known_ = spelled_.Assign("");
  if (folder != ".") {
    bool separated = spelled_.view().empty() || spelled_.view().back() == '/' ||
                     spelled_.Append("/");
    spelled_known_ = spelled_known_ && separated && spelled_.Append(folder);
  }
  int at = ::openat(folder_fd_ >= 0 ? folder_fd_ : AT_FDCWD, ".", kFolderFlags);
  int error = at < 0 ? errno : name_.Assign(own) ? 0 : ENAMETOOLONG;
  PathText piece;
  while (error == 0 && !folder.empty()) {
    std::size_t end = folder.size();
    if (end >= PATH_MAX) end = folder.rfind('/', PATH_MAX - 1);
    if (end == std::string_view::npos || end == 0) {
      error = ENAMETOOLONG;
      break;
    }
    (void)piece.Assign(folder.substr(0, end));  // shorter than PATH_MAX
    int next = ::openat(at, piece.c_str(), kFolderFlags);
    if (next < 0) {
      error = errno;
      break;
    }
    ::close(at);
    at = next;
    folder = folder.substr(std::min(end + 1, folder.size()));
  }
  if (error != 0) {
    if (at >= 0) ::close(at);
    Refuse(OutputRefusal::kCannotCreate, error);
    return false;
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = at;
  return true;
}

// Anything that became a regular file or a folder since it was looked at is
// refused, as is the input.
OutputRefusal LinuxOutputFile::CheckOpened(int fd, const struct stat* found,
                                           const FileIdentity& input,
                                           struct stat* opened) {
  if (::fstat(fd, opened) != 0) return OutputRefusal::kChanged;
  const struct stat& info = *opened;
  if (S_ISDIR(info.st_mode)) return OutputRefusal::kDirectory;
  bool regular = S_ISREG(info.st_mode);
  bool changed = found == nullptr ? regular
                                  : !regular || info.st_dev != found->st_dev ||
                                        info.st_ino != found->st_ino;
  if (changed) return OutputRefusal::kChanged;
  if (SameFile(IdentityOf(info), input)) return OutputRefusal::kInput;
  return OutputRefusal::kNone;
}

int LinuxOutputFile::OpenInPlace(bool follow, const FileIdentity& input) {
  int fd = ::openat(folder_fd_, name_.c_str(),
                    O_WRONLY | O_NOCTTY | O_CLOEXEC |
                        (follow ? 0 : O_NOFOLLOW | CreateInSticky()),
                    0666);
  if (fd < 0) return Refuse(OutputRefusal::kCannotWrite, errno);
  struct stat opened;
  OutputRefusal refusal = CheckOpened(fd, nullptr, input, &opened);
  if (refusal != OutputRefusal::kNone) {
    ::close(fd);
    return Refuse(refusal, 0);
  }
  return fd;
}

// Made as any new file is, 0666 with the umask or the folder's default ACL
// taken off by the kernel: never more open than it ends up.
int LinuxOutputFile::CreateNew() { return CreateTemporary(0666); }

int LinuxOutputFile::ReplaceRegular(int fd, bool readable,
                                    const struct stat& found,
                                    const FileIdentity& input) {
  struct stat existing;
  OutputRefusal refusal = CheckOpened(fd, &found, input, &existing);
  if (refusal != OutputRefusal::kNone) {
    ::close(fd);
    return Refuse(refusal, 0);
  }
  // One that may not be read is opened for writing alone; what it holds
  // cannot be told.
  if (!readable) {
    ::close(fd);
    return Refuse(OutputRefusal::kUnreadable, EACCES);
  }
  if (LookAtExisting(fd) != OutputRefusal::kNone) {
    ::close(fd);
    return -1;
  }
  replaces_ = true;
  checked_device_ = existing.st_dev;
  checked_inode_ = existing.st_ino;
  // Taken before the temporary file: without memory for it, nothing is
  // made.
  const auto buffers = std::make_unique_for_overwrite<AttributeBuffers>();
  int temporary_fd = CreateTemporary(0600);
  if (temporary_fd < 0) {
    ::close(fd);
    return -1;
  }
  int error = CopyFileAttributes(fd, existing, temporary_fd, *buffers);
  // Held open until the end, so that its inode number stays its own: a
  // file made at the name meanwhile cannot be given it.
  checked_fd_ = fd;
  if (error != 0) {
    ::close(temporary_fd);
    RemoveTemporary();
    return Refuse(OutputRefusal::kAttributesLost, error);
  }
  return temporary_fd;
}

int LinuxOutputFile::CreateTemporary(mode_t mode) {
  OutputRefusal locked = LockedFolder(folder_fd_);
  if (locked != OutputRefusal::kNone) return Refuse(locked, 0);
  SignalsHeld held;
  const char* name = temporary_.name.data();
  int fd = -1;
  int error =
      CreateTemporaryFile(name_.view(), std::span<char>(temporary_.name), [&] {
        fd = ::openat(folder_fd_, name,
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd < 0 ? errno : 0;
      });
  if (error != 0) return Refuse(OutputRefusal::kNoTemporary, error);
  temporary_.folder_fd = folder_fd_;
  has_temporary_ = true;
  SetPendingTemporary(&temporary_);
  return fd;
}

void LinuxOutputFile::RemoveTemporary() {
  SignalsHeld held;
  int saved = errno;
  if (::unlinkat(folder_fd_, temporary_.name.data(), 0) != 0) NameLeft();
  has_temporary_ = false;
  SetPendingTemporary(nullptr);
  errno = saved;
}

bool LinuxOutputFile::IsChecked(const char* name) const {
  struct stat info;
  return ::fstatat(folder_fd_, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         info.st_dev == checked_device_ && info.st_ino == checked_inode_;
}

// A file system without renameat2's flags (EINVAL) still makes a hard link
// only where the name is free; one without hard links leaves the last
// check and the plain rename a moment apart.
int LinuxOutputFile::PutNew() {
  const char* temporary = temporary_.name.data();
  if (::renameat2(folder_fd_, temporary, folder_fd_, name_.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return Failed(errno);
  if (::linkat(folder_fd_, temporary, folder_fd_, name_.c_str(), 0) == 0) {
    ::unlinkat(folder_fd_, temporary, 0);
    return 0;
  }
  if (errno == EEXIST) return Failed(EEXIST);
  struct stat info;
  if (::fstatat(folder_fd_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return Failed(EEXIST);
  }
  return ::renameat(folder_fd_, temporary, folder_fd_, name_.c_str()) == 0
             ? 0
             : errno;
}

// The two names are exchanged, and what comes out at the temporary name is
// looked at: the file checked is removed; any other is put back.
int LinuxOutputFile::ReplaceChecked() {
  const char* temporary = temporary_.name.data();
  if (::renameat2(folder_fd_, temporary, folder_fd_, name_.c_str(),
                  RENAME_EXCHANGE) != 0) {
    // The old output is gone: the name is free again.
    if (errno == ENOENT) return PutNew();
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (!IsChecked(name_.c_str())) return Failed(EEXIST);
    return ::renameat(folder_fd_, temporary, folder_fd_, name_.c_str()) == 0
               ? 0
               : errno;
  }
  if (IsChecked(temporary)) {
    ::unlinkat(folder_fd_, temporary, 0);
    return 0;
  }
  stranger_ = true;
  if (::renameat2(folder_fd_, temporary, folder_fd_, name_.c_str(),
                  RENAME_EXCHANGE) != 0) {
    // The stranger is at the temporary name, the conversion has the
    // output's: neither is removed, and both are named.
    int error = errno;
    stranger_moved_ = true;
    if (!SpellInFolder(temporary, &left_)) (void)left_.Assign(temporary);
    return error;
  }
  return EEXIST;
}

bool LinuxOutputFile::Discard() {
  if (!has_temporary_) return true;
  RemoveTemporary();
  return left_.view().empty();
}

// Where the temporary file went with its folder (ENOENT), nothing is left
// to name.
void LinuxOutputFile::NameLeft() {
  if (errno == ENOENT) return;
  if (!SpellInFolder(temporary_.name.data(), &left_)) {
    (void)left_.Assign(temporary_.name.data());
  }
}

bool LinuxOutputFile::Commit(int* error) {
  if (!has_temporary_) return true;
  SignalsHeld held;
  int failure = replaces_ ? ReplaceChecked() : PutNew();
  bool renamed = failure == 0;
  if (!renamed) {
    *error = failure;
    // A folder that lets no file be removed (append-only, seen through a
    // file system that does not show the mark) keeps it: it is named.
    if (!stranger_moved_) RemoveTemporary();
  }
  has_temporary_ = false;
  SetPendingTemporary(nullptr);
  // Renamed, the new output is in place: a signal held meanwhile would end
  // a run that has done its work with a status that says it has not.
  if (renamed) held.LetPendingGo();
  return renamed;
}

std::unique_ptr<OutputFile> NewOutputFile() {
  return std::make_unique<LinuxOutputFile>();
}

bool SystemRandomBytes(std::span<unsigned char> bytes) {
  return ::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) ==
         static_cast<ssize_t>(bytes.size());
}

int LastFileError() { return errno; }

std::uint64_t FallbackSeed() {
  struct timespec now = {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^
         (static_cast<std::uint64_t>(::getpid()) << 16);
}

}  // namespace rcpcnv
