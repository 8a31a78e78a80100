// The edges of the output: files, links, folders, owners, mounts and limits
// at the output's name, each refused before the work or replaced keeping the
// old file's way, and only an empty file or an import file replaced.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "output_texts.h"
#include "run_program.h"

namespace rcpcnv::testing {
namespace {

// Users and groups that stand for other people on the machine.
constexpr uid_t kUser = 1500;  // the one who runs the program
// The primary group of the runs made as kUser. It is also where a replaced file ends up when its
// old group cannot be given to the new one: a file of kOtherGroup comes out of such a run with
// this group.
constexpr gid_t kUserGroup = 100;
// Membership comes from the groups list in RunOptions and not from the machine's accounts, so a
// run that leaves that list out is not in this group even as kUser.
constexpr gid_t kSharedGroup = 2000;  // the user is a member
constexpr gid_t kOtherGroup = 3000;   // the user is not a member
constexpr uid_t kOtherUser = 1234;    // someone else, who may plant links

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for a build with AddressSanitizer, while Clang answers through
// __has_feature, so both ways are asked. Available uses the answer to hold back kNeedsPlainBuild,
// as the checks of such a build open descriptors of their own and would upset a case that counts
// them.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// What a case at the edges of the output needs beyond a plain run.
enum Needs : unsigned {
  // Each need below is a single bit, so a case can join several with | and RunCases can compare
  // them with what the machine offers in one step. The position of the bit is also the index of
  // its reason in kWhy in Have: kNeedsAcl is 32, which is bit 5, and kWhy[5] speaks of the ACL
  // cases. A new need takes the next free bit and a line at the end of kWhy.
  kNeedsNothing = 0,
  kNeedsRoot = 1,     // files of other users, runs as other users
  kNeedsMounts = 2,   // a tmpfs or a bind mount in a namespace of our own
  kNeedsOverlay = 4,  // an overlay mount there too
  // A build without the sanitizers, whose run time needs descriptors of its
  // own when it checks a call.
  kNeedsPlainBuild = 8,
  // Folders marked append-only or immutable (chattr +a, +i) on a tmpfs in a
  // mount namespace of our own: root, and a tmpfs that keeps the marks.
  kNeedsFolderFlags = 16,
  // ACLs, set with setfacl, in the test's folder.
  kNeedsAcl = 32,
  kNeedsBindfs = 64,          // a FUSE view of a folder (bindfs) there too
  kNeedsUserNamespace = 128,  // a run in a user namespace (unshare -U -r)
  kNeedsStrace = 256,         // a run whose calls strace may fail on purpose
  kNeedsPosixProgram = 512,   // this system's program, with its limits
  // The kernel's rules for sticky folders turned on for the run at the levels
  // Debian sets: root, and /proc/sys/fs/protected_* that may be written.
  kNeedsProtections = 1024,
  // Those rules turned off for the run, for what the rename's own rule does.
  kNeedsNoProtections = 2048,
};

// The kernel's rules for links, files and FIFOs in sticky folders
// (fs.protected_symlinks, protected_regular, protected_fifos), turned on at
// the levels Debian sets (1, 2, 1: protected_regular for folders that a
// group may write to too) or off while the object lives, and put back as
// they were after. A lock keeps two tests from putting them back under each
// other.
class KernelProtections {
 public:
  // The order matters. The constructor gives the entry at index 1 the level "2" and the others
  // "1", and Settable looks at index 1 too, so moving a name here means changing both.
  static constexpr const char* kNames[] = {"/proc/sys/fs/protected_symlinks",
                                           "/proc/sys/fs/protected_regular",
                                           "/proc/sys/fs/protected_fifos"};

  // The lock is taken before the old values are read. Read earlier, they could be the values that
  // another test has set for its own run, and the destructor would then leave those behind as if
  // they were the machine's. The checks are EXPECT and not ASSERT, because ASSERT returns from the
  // function and GoogleTest does not allow that in a constructor.
  explicit KernelProtections(bool on) {
    // O_CLOEXEC matters for the lock itself. A flock belongs to the open file and not to the
    // process, so a program started during the object's life that inherited the descriptor would
    // go on holding the lock after the destructor had closed this copy.
    lock_ = ::open("/tmp/rcpcnv-test-protections.lock",
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(lock_, 0);
    // Without LOCK_NB this waits until another holder lets go, so two tests that both need the
    // rules run one after the other and neither fails.
    EXPECT_EQ(::flock(lock_, LOCK_EX), 0);
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      // Reading with >> stops at white space, so the value is kept without its line end; Set adds
      // one again when the destructor writes it back.
      std::ifstream(kNames[i]) >> before_[i];
      // With `on` false the three files get 0, 0, 0. With `on` true they get 1, 2, 1, the 2 being
      // for protected_regular, which at that level covers sticky folders that a group may write to
      // as well as those open to everyone.
      EXPECT_TRUE(Set(kNames[i], !on ? "0" : i == 1 ? "2" : "1")) << kNames[i];
    }
  }
  // The old values go back while the lock is still held. Were the lock released first, a waiting
  // test could read the changed values and take them for the machine's own.
  ~KernelProtections() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      EXPECT_TRUE(Set(kNames[i], before_[i])) << kNames[i];
    }
    ::close(lock_);  // and with it the lock
  }
  // A copy would write the old values back a second time and close the same descriptor twice,
  // perhaps after its number had gone to another file. RunCases therefore builds the object in
  // place inside an optional.
  KernelProtections(const KernelProtections&) = delete;
  KernelProtections& operator=(const KernelProtections&) = delete;

  // Whether this process may set them.
  static bool Settable() {
    // One file answers for the three. A read-only /proc/sys, as containers often have, fails the
    // access check even for root, and so does a kernel that lacks this file.
    return ::geteuid() == 0 && ::access(kNames[1], W_OK) == 0;
  }

 private:
  // Returns whether the kernel took the value. The text sits in the stream's buffer until the
  // flush, so a refusal shows in the stream's state only after it; asking good() before would
  // report success for a write not yet made. A file that could not be opened also ends up as false
  // here.
  static bool Set(const char* name, const std::string& value) {
    std::ofstream file(name);
    file << value << '\n';
    file.flush();
    return file.good();
  }

  // The descriptor that holds the lock from the constructor to the end of the destructor.
  int lock_ = -1;
  // The values found at the start, in the order of kNames, so that index i here belongs to the
  // file at index i there.
  std::string before_[std::size(kNames)];
};

// A file after the run: its bytes (kAbsent for no file) and, where asked
// for, its permission bits, owner and group.
constexpr const char* kAbsent = "(absent)";
// The cases fill this by position: name, bytes, mode, owner, group, acl, capability. A field that
// comes before a wanted one has to be given its "do not check" value: {"acl/out.dkf", converted,
// 0640, -1, -1, no_acl} checks the bits and the ACL but leaves owner and group alone.
struct FileAfter {
  std::string name;
  // The whole content expected. With kAbsent the name must lead to nothing, and the fields after
  // this one are not looked at.
  std::string bytes;
  // Signed, so that -1 can mean "not checked"; 0 is a real mode and a real owner (root) and could
  // not serve for that. RunCases compares the low twelve bits, so set-user-ID, set-group-ID and
  // sticky bits count as well.
  int mode = -1;
  int owner = -1;
  int group = -1;
  std::string acl = {};  // when not empty, all that getfacl -cp shows
  int capability = -1;   // 1: it has a file capability, 0: it has none
};

// EdgeTest::RunCases takes EdgeCase and EdgeCase holds a function that takes EdgeTest, so one of
// the two has to be announced before it is complete.
struct EdgeCase;

// The fixture arranges files, owners, links and mounts in the test's folder and takes them away
// again. Its helpers are public because the arrange functions of the cases are lambdas that call
// them from outside on an EdgeTest&. A helper that mounts something or holds a reader open records
// it in mounted_ or readers_; Clear relies on those lists, so a new helper of that kind has to
// record its work too.
class EdgeTest : public ProgramTest {
 public:
  // Cleans up after the last case, as RunCases clears before a case and not after it. It runs
  // while the lists of mounts and readers still exist and before the base class's own destructor.
  ~EdgeTest() override { Clear(); }
  using ProgramTest::WriteFile;

  // What this machine and process can give the cases (Needs bits); enters a
  // mount namespace of the test's own where mounts work.
  unsigned Available();
  // Runs each case that `available` allows on `input`, whose plain run gave
  // `progress`, and says once for each need it cannot have.
  void RunCases(std::span<const EdgeCase> cases, unsigned available,
                const std::string& input, const std::string& progress);

  // A file or folder with the given bits, owner and group (root's by
  // default), and a symbolic link owned by `owner`.
  // Files and folders are the running user's unless a case names another.
  void Make(const std::string& name, const std::string& bytes, mode_t mode,
            uid_t owner = ::geteuid(), gid_t group = ::getegid()) {
    // The bytes go in before the owner and the bits are set, so that a mode such as 0200, or
    // another owner, plays no part in writing the file. The default owner and group are asked for
    // at each call and are those this process has at that moment.
    WriteFile(name, bytes);
    Own(name, mode, owner, group);
  }
  void Folder(const std::string& name, mode_t mode, uid_t owner = ::geteuid(),
              gid_t group = ::getegid()) {
    // Parents that are missing are made too, but owner and bits are set on the last folder alone.
    // A case that cares about the rights of a parent has to call Folder for it first.
    std::filesystem::create_directories(Path(name));
    Own(name, mode, owner, group);
  }
  void Link(const std::string& name, const std::string& target,
            uid_t owner = 0) {
    // The target need not exist, which the cases of dangling links use. A relative target counts
    // from the folder that holds the link: "../priv/victim" in pub/out.dkf leads to priv/victim
    // beside pub. lchown changes the link itself where chown would change what it leads to, and
    // the owner's number serves as the group too. The default owner is root, so a case that may
    // run without root has to name itself as the owner.
    std::filesystem::create_symlink(target, Path(name));
    ASSERT_EQ(::lchown(Path(name).c_str(), owner, owner), 0);
  }
  void Mount(const std::string& folder, const char* type, const char* from,
             const std::string& options) {
    // No options are passed as a null pointer and not as an empty string. The folder has to exist
    // already, as a mount does not make its own mount point.
    int made = ::mount(from, Path(folder).c_str(), type, 0,
                       options.empty() ? nullptr : options.c_str());
    // The mount is recorded only after this check, so Unmount deals just with mounts that were
    // really made. ASSERT leaves this helper alone; the caller goes on, with the failure noted.
    ASSERT_EQ(made, 0) << folder;
    mounted_.push_back(Path(folder));
  }
  // Marks the folder `name` append-only or immutable (FS_APPEND_FL,
  // FS_IMMUTABLE_FL, as chattr does); false when the system refuses.
  bool MarkFolder(const std::string& name, int flags) {
    // A file system that knows no such marks refuses the ioctl, and the descriptor is closed
    // either way. The call sets the folder's flags to exactly `flags` and does not add to those it
    // has. Available uses the answer as a probe, so failure is returned here and not reported as a
    // failed test.
    int fd = ::open(Path(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool marked = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return marked;
  }
  // The folder small/locked, on a tmpfs of its own (so that the marked
  // folder goes with the mount), holding `files`, then marked with `flags`.
  void LockedFolder(int flags, const std::vector<std::string>& files) {
    // The mark comes last because an immutable folder takes no new entries, not even from root.
    // The names in `files` count from the test's folder, as in "small/locked/out.dkf", and each
    // file gets kOldOutput as its content.
    Folder("small", 0755);
    Mount("small", "tmpfs", "none", "size=64k");
    Folder("small/locked", 0755);
    for (const std::string& file : files) WriteFile(file, kOldOutput);
    ASSERT_TRUE(MarkFolder("small/locked", flags));
  }
  // Gives the file `name` the extended attribute `attribute` (any
  // namespace, as root may set them).
  void SetAttribute(const std::string& name, const std::string& attribute,
                    const std::string& value) {
    // The flags of 0 let the call create the attribute or replace one that is there. The value is
    // passed with its length, so no terminating zero is stored.
    ASSERT_EQ(::setxattr(Path(name).c_str(), attribute.c_str(), value.data(),
                         value.size(), 0),
              0)
        << attribute;
  }
  // A socket bound at `name`, as a program that listens there makes one.
  void Socket(const std::string& name) {
    // Binding makes the socket's entry in the folder, and closing the descriptor does not remove
    // it. The case is thus left with a socket file that nobody listens on, until Clear deletes it
    // like any other entry.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = Path(name).string();
    // sun_path is a small fixed array (108 bytes on Linux). The strict comparison leaves room for
    // the terminating zero, which the copy below takes along with size() + 1. A test folder with a
    // very long path fails here and does not write past the array.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // EXPECT and not ASSERT, so that the descriptor is closed even when the bind fails.
    EXPECT_EQ(
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
        0);
    ::close(fd);
  }
  // Gives the file `name` the capability cap_net_raw=ep, as setcap does.
  void GiveCapability(const std::string& name) {
    // Revision 2 with the effective flag, then the permitted and inheritable
    // sets of the first 32 capabilities (bit 13: CAP_NET_RAW) and of the
    // next 32, each a little-endian word.
    const unsigned char kNetRaw[20] = {0x01, 0x00, 0x00, 0x02, 0x00, 0x20};
    // Setting this attribute takes a privilege that an ordinary user lacks, so the case that calls
    // it asks for kNeedsRoot.
    ASSERT_EQ(::setxattr(Path(name).c_str(), "security.capability", kNetRaw,
                         sizeof kNetRaw, 0),
              0)
        << std::strerror(errno);
  }
  // Runs setfacl with `arguments` on `name`.
  void SetAcl(const std::string& arguments, const std::string& name) {
    // The path is quoted for the shell but `arguments` is not, because it carries several words:
    // "-d -m u:5555:rwx" has to arrive as three.
    std::string command =
        "setfacl " + arguments + " '" + Path(name).string() + "'";
    // system() gives 0 only when the shell ran and the command ended with status 0, so a missing
    // setfacl and a refused change both fail here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void Bind(const std::string& from, const std::string& onto) {
    // A bind mount needs no file system type, hence the null pointer. Both names must exist and be
    // of the same kind, a file onto a file or a folder onto a folder, so a case that binds onto
    // the output has to create the output first.
    ASSERT_EQ(::mount(Path(from).c_str(), Path(onto).c_str(), nullptr, MS_BIND,
                      nullptr),
              0)
        << onto;
    mounted_.push_back(Path(onto));
  }
  // A FUSE view of `folder` at `view`, which passes on the inode numbers
  // under a device number of its own.
  void Bindfs(const std::string& folder, const std::string& view,
              const std::string& options = "") {
    // The mount point must exist before bindfs starts. bindfs goes into the background once the
    // view is mounted, so the command returns and the view can be used at once. `options` is put
    // in unquoted and may hold several words, such as "-o allow_other -p a-r".
    Folder(view, 0755);
    std::string command = "bindfs " + options + " '" + Path(folder).string() +
                          "' '" + Path(view).string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << view;
    mounted_.push_back(Path(view));
  }
  // An overlay at ov/merged of ov/lower (holding in.txt) and ov/upper.
  void Overlay() {
    // The upper and the work folder must lie on the same file system, which they do as neighbours
    // in the test's folder. The work folder belongs to the overlay alone and no case touches it.
    for (const char* folder :
         {"ov/lower", "ov/upper", "ov/work", "ov/merged"}) {
      Folder(folder, 0755);
    }
    WriteFile("ov/lower/in.txt", ManyRecipes(30));
    Mount("ov/merged", "overlay", "overlay",
          "lowerdir=" + Path("ov/lower").string() +
              ",upperdir=" + Path("ov/upper").string() +
              ",workdir=" + Path("ov/work").string());
  }
  void Unmount() {
    // The last mount goes first, so a view or a bind mount is detached before the mount it was
    // built on. MNT_DETACH takes a mount out of the tree even while something still uses it. The
    // results are not looked at, so one mount that refuses does not keep the others in place.
    for (auto at = mounted_.rbegin(); at != mounted_.rend(); ++at) {
      ::umount2(at->c_str(), MNT_DETACH);
    }
    // Emptied so that the next Clear, or the destructor, does not try the same paths again.
    mounted_.clear();
  }
  // Opens the FIFO `name` for reading, as a reader waiting on it would, so
  // that a run that opens it for writing is not held; closed by Clear.
  void HoldFifoReader(const std::string& name) {
    // With O_NONBLOCK an open for reading returns at once though no writer is there; without it
    // the test would wait here for a writer that has not been started yet. O_CLOEXEC keeps the run
    // from inheriting the reading end.
    int fd = ::open(Path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << name;
    readers_.push_back(fd);
  }
  // Empties the folder for the next case.
  void Clear() {
    // The order of the three steps matters. Readers are closed and mounts detached before anything
    // is deleted: with a bind mount, a FUSE view or an overlay still in place, deleting would
    // reach through it into the files behind, or fail because the mount point is busy.
    for (int fd : readers_) ::close(fd);
    readers_.clear();
    Unmount();

    // The folder itself stays and its entries go. remove_all deletes a symbolic link and does not
    // follow it, so a link that leads out of the folder or to itself does no harm here.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::filesystem::remove_all(entry.path());
    }
  }

 private:
  void Own(const std::string& name, mode_t mode, uid_t owner, gid_t group) {
    // The owner changes first because chown may clear the set-user-ID and set-group-ID bits; the
    // bits set afterwards stay as asked. Both calls follow a link, which is why Link uses lchown
    // by itself.
    ASSERT_EQ(::chown(Path(name).c_str(), owner, group), 0) << name;
    ASSERT_EQ(::chmod(Path(name).c_str(), mode), 0) << name;
  }

  // Full paths in the order they were mounted, which Unmount needs to take them down in reverse.
  std::vector<std::filesystem::path> mounted_;
  // The reading ends that HoldFifoReader opened; they stay open during the run and are closed by
  // Clear.
  std::vector<int> readers_;
};

// One row of a table: what to arrange, how to run the program and what must be true afterwards.
// The arrange functions capture locals of the test body by reference, which holds as long as the
// table is used in that same body, as RunCases does.
struct EdgeCase {
  // Shown by SCOPED_TRACE with every failure inside the case, so it has to tell the rows of a
  // table apart.
  const char* what;
  // Needs bits joined with |. The case runs only if the machine offers each of them; with one
  // missing it is skipped.
  unsigned needs;
  // Called when the folder holds nothing but a fresh in.txt. An ASSERT that fails inside it leaves
  // the function but not the case, so the run still follows and may add failures of its own.
  std::function<void(EdgeTest&)> arrange;
  std::vector<std::string> args;
  RunOptions options;
  int status;
  std::string err;  // all of standard error
  // All of standard output; "progress" for a whole run's, "unfinished" for
  // that without its "End of File!".
  std::string out;
  // Files not listed are not compared, apart from two checks made for every case: in.txt must be
  // unchanged and no temporary file may be left. Refused runs therefore list the output they must
  // not have touched or created.
  std::vector<FileAfter> files;
};

// A name of `size` characters for `file` in the test's folder, made of
// "./" and slashes.
std::string LongName(const std::string& file, std::size_t size = 4090) {
  // Adds "/." as long as three more characters and the file's name still fit. The third character
  // keeps room for at least one slash before the name. For "out.dkf" and 4090 the length grows 1,
  // 3, 5 and so on while it is at most 4080, so the last step goes from 4079 to 4081. `size` must
  // be at least the length of `file` plus 2.
  std::string name = ".";
  while (name.size() + 3 + file.size() <= size) name += "/.";
  // Fills the rest with slashes, which count as one in a path, to reach the exact length: 4090 -
  // 4081 - 7 leaves two slashes, and 4081 + 2 + 7 is 4090 again. With 4127 the loop stops at 4119
  // and one slash is left; 4128 stops there too and gets two.
  name += std::string(size - name.size() - file.size(), '/');
  return name + file;
}

// A run in which every statx call fails, as on a kernel without it, or one
// whose filter refuses it.
RunOptions WithoutStatx() {
  // The leak check of a sanitized build cannot run under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The trace goes to /dev/null because RunCases compares standard error to the letter. -E sets
  // ASAN_OPTIONS for the program alone, keeping what the environment already holds and adding
  // detect_leaks=0 at the end, where it overrides an earlier setting of the same option.
  // --seccomp-bpf, which needs -f, stops the program only at the calls being traced.
  return {.wrapper = {"strace", "-f", "-o", "/dev/null", "--seccomp-bpf", "-E",
                      std::string("ASAN_OPTIONS=") +
                          (asan != nullptr ? asan : "") + ":detect_leaks=0",
                      "-e", "trace=statx", "-e", "inject=statx:error=ENOSYS"}};
}

// A run in which every call to `call` on the file `path` (a full name)
// fails with `error`, as on a disk that fails to read.
RunOptions FailingCalls(const std::string& call, const std::string& error,
                        const std::filesystem::path& path) {
  // Null when the variable is not set, and a null pointer must not be added to a std::string,
  // hence the choice of "" below.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // -P limits the failure to calls that touch `path`, so the same call on the input still works.
  // With "pread64" and "EIO" the last two expressions become trace=pread64 and
  // inject=pread64:error=EIO. The program then sees the error as if the disk had given it.
  return {.wrapper = {"strace", "-f", "-o", "/dev/null", "-E",
                      std::string("ASAN_OPTIONS=") +
                          (asan != nullptr ? asan : "") + ":detect_leaks=0",
                      "-P", path.string(), "-e", "trace=" + call, "-e",
                      "inject=" + call + ":error=" + error}};
}

// The lines of `getfacl` for `path`, or "" when it cannot be run.
std::string Acl(const std::filesystem::path& path) {
  // -c leaves out the header with the file's name, owner and group, so that the text depends on
  // the entries alone and can be compared between files. -p keeps getfacl from warning about the
  // leading slash of a full path.
  std::string command = "getfacl -cp '" + path.string() + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  // Reached when no pipe or process could be made. A missing getfacl does not come this way: the
  // shell starts, prints nothing to the pipe, and the text stays empty.
  if (pipe == nullptr) return "";
  std::string lines;
  // A line longer than the buffer arrives in pieces, which the loop simply joins, so its size sets
  // no limit on the text.
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) lines += chunk;
  ::pclose(pipe);
  // The text ends with the blank line that getfacl prints after the entries, so the texts expected
  // in the cases end in two line ends.
  return lines;
}

// Whether `needs` can be had here; the first time one cannot, says so.
bool Have(unsigned needs, unsigned available, unsigned* told) {
  // Indexed by bit number: the line at index n explains the need whose value is 1 << n. Lines may
  // not be reordered without changing Needs.
  static const char* const kWhy[] = {
      "the cases that need root: this test does not run as root",
      "the cases that need a mount namespace: this process may not mount",
      "the overlay cases: no overlay can be mounted here",
      "the descriptor limit case: the sanitizers need descriptors too",
      "the append-only folder cases: no tmpfs here that keeps the mark",
      "the ACL cases: setfacl is missing, or this folder keeps no ACL",
      "the FUSE view cases: bindfs is missing or cannot mount here",
      "the user namespace cases: unshare -U -r cannot run here",
      "the cases without statx: strace is missing or may not trace here",
      "the cases of this system's limits: the program is a Windows one",
      "the kernel's sticky-folder rules: not root, or /proc/sys read-only",
      "the rename's rule in sticky folders: not root, or /proc/sys read-only",
  };
  // The bits that are asked for and not offered. A case with kNeedsStrace | kNeedsMounts (256 + 2)
  // on a machine that mounts but has no strace gives 256, so bit 8 is the one explained below.
  unsigned missing = needs & ~available;
  for (unsigned bit = 0; bit < std::size(kWhy); ++bit) {
    if ((missing & (1u << bit)) != 0 && (*told & (1u << bit)) == 0) {
      // Printed once per table for each need, as `told` remembers the bit between calls. A case
      // that lacks two needs brings out both lines.
      std::cout << "[ SKIPPED  ] " << kWhy[bit] << "\n";
      *told |= 1u << bit;
    }
  }
  // Depends on what is missing and not on what was printed, so a later case with the same lack is
  // still skipped, only silently.
  return missing == 0;
}

// Finds out what works by trying it on a small scale in the test's own folder, since a version or
// a setting alone would not tell whether this process may do it. It also changes the process: once
// the private mount namespace is entered, the test stays in it. It therefore has to run before any
// case mounts something, which it does as an argument of RunCases or as the first step of a test.
unsigned EdgeTest::Available() {
  unsigned available = ::geteuid() == 0 ? kNeedsRoot : kNeedsNothing;
  // Given here to every system and taken back below when the program under test is a Windows one.
  available |= kNeedsPosixProgram;
  if (!kSanitized) available |= kNeedsPlainBuild;
  if (TestsWindowsProgram()) {
    std::cout << "[ SKIPPED  ] the cases of owners, groups, sticky folders, "
                 "mounts and descriptor limits: the program under test is a "
                 "Windows one\n";
    // Drops the bits collected so far, so just the cases that need nothing are run. The line
    // printed above speaks for all the others, and RunCases stays silent about them.
    available = kNeedsNothing;
  } else if (MountsWork() && EnterPrivateMounts()) {
    // From here on mounts are made in the private namespace and are not seen by the rest of the
    // system. The probes below are inside this branch because each of them mounts something.
    available |= kNeedsMounts;
    Folder("probe/lower", 0755);
    Folder("probe/upper", 0755);
    Folder("probe/work", 0755);
    Folder("probe/merged", 0755);
    // The same layout that Overlay builds later, so that a success here says that Overlay will
    // work in this folder too.
    std::string layers = "lowerdir=" + Path("probe/lower").string() +
                         ",upperdir=" + Path("probe/upper").string() +
                         ",workdir=" + Path("probe/work").string();
    // Calls mount directly and not through Mount, which would count a refusal as a failed test.
    // Here a refusal is an answer: the bit is left out and the overlay cases are skipped.
    if (::mount("overlay", Path("probe/merged").c_str(), "overlay", 0,
                layers.c_str()) == 0) {
      available |= kNeedsOverlay;
      ::umount2(Path("probe/merged").c_str(), MNT_DETACH);
    }
    // The marked folder lies on a tmpfs and goes away with it. A mark left on a folder of the real
    // file system would stop the remove_all at the end of this branch, as an append-only folder
    // cannot be deleted.
    Folder("probe/flags", 0755);
    if (::geteuid() == 0 && ::mount("none", Path("probe/flags").c_str(),
                                    "tmpfs", 0, "size=64k") == 0) {
      Folder("probe/flags/marked", 0755);
      // Mounting a tmpfs is not enough, since not every kernel lets a folder on one be marked.
      // Only the mark itself decides.
      if (MarkFolder("probe/flags/marked", FS_APPEND_FL)) {
        available |= kNeedsFolderFlags;
      }
      ::umount2(Path("probe/flags").c_str(), MNT_DETACH);
    }
    Folder("probe/view", 0755);
    // The read side is probe/lower, which is empty; the question is just whether a view can be
    // mounted at all.
    std::string bindfs = "bindfs '" + Path("probe/lower").string() + "' '" +
                         Path("probe/view").string() + "' 2>/dev/null";
    if (std::system(bindfs.c_str()) == 0) {
      available |= kNeedsBindfs;
      ::umount2(Path("probe/view").c_str(), MNT_DETACH);
    }
    // Each probe has detached its mount by now, so this deletes plain folders and does not reach
    // through a view or an overlay.
    std::filesystem::remove_all(Path("probe"));
  }
  // Outside the branch above, because ACLs need no mount and can work where mounting is not
  // allowed.
  if (!TestsWindowsProgram()) {
    WriteFile("probe.txt", "");
    // The id 5555 needs no account, as setfacl takes plain numbers. Trying it on a file in this
    // folder asks two things at once: whether setfacl is there and whether this file system keeps
    // ACLs.
    std::string probe =
        "setfacl -m u:5555:r '" + Path("probe.txt").string() + "' 2>/dev/null";
    if (std::system(probe.c_str()) == 0) available |= kNeedsAcl;
    std::filesystem::remove(Path("probe.txt"));
  }
  if (!TestsWindowsProgram() &&
      std::system("unshare -U -r true >/dev/null 2>&1") == 0) {
    // The command run in the new namespace does nothing; its status says whether the kernel lets
    // this process make one and map itself to root in it.
    available |= kNeedsUserNamespace;
  }
  if (!TestsWindowsProgram() && !UnderEmulator() &&
      std::system("strace -o /dev/null true >/dev/null 2>&1") == 0) {
    // strace is tried on a harmless command, because it can be installed and still not be allowed
    // to trace, as in some containers.
    available |= kNeedsStrace;
  }
  if (!TestsWindowsProgram() && KernelProtections::Settable()) {
    // The two needs come together, as turning the rules on and turning them off take the same
    // right. They stay separate bits so that a case can say which of the two it wants.
    available |= kNeedsProtections | kNeedsNoProtections;
  }
  return available;
}

// For each case that can run: empty the folder, write the input, arrange, run the program and
// compare. The checks are EXPECTs, so one failing case does not keep the rest of the table from
// running. `progress` is the standard output of a plain conversion of the same `input`; another
// input would make every "progress" row fail.
void EdgeTest::RunCases(std::span<const EdgeCase> cases, unsigned available,
                        const std::string& input, const std::string& progress) {
  // All bits set means that everything has already been told, which Available has done in a single
  // line for a Windows program. Otherwise Have starts with nothing told and prints each reason
  // once.
  unsigned told = TestsWindowsProgram() ? ~0u : 0u;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!Have(c.needs, available, &told)) continue;
    // Cleared before the case and not after it, so a case always starts from an empty folder, even
    // after one that failed halfway.
    Clear();
    ::chmod(dir_.c_str(), 0755);  // for the runs as other users
    WriteFile("in.txt", input);
    // Comes before the kernel's rules are switched. The files, links and FIFOs are thus set up
    // under the machine's usual settings, and the rules apply to the run itself.
    c.arrange(*this);
    // Empty for most rows, which then run under whatever the machine has set. Such a row must
    // expect the same result with the rules on and off.
    std::optional<KernelProtections> protections;
    if ((c.needs & (kNeedsProtections | kNeedsNoProtections)) != 0) {
      // True turns the rules on and false turns them off. The constructor may wait here for
      // another test that holds the lock.
      protections.emplace((c.needs & kNeedsProtections) != 0);
    }
    RunResult result = Run(c.args, c.options);
    // These settings count for the whole machine, so they go back as soon as the run has ended and
    // not at the end of the case.
    protections.reset();
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    // The literal is 14 characters long and sizeof counts its terminating zero as well, 15, so the
    // + 1 makes it exactly 14 that are cut from the end.
    const std::string unfinished =
        progress.substr(0, progress.size() - sizeof "End of File!\r\n" + 1);
    // "progress" and "unfinished" are key words for long texts. Anything else is compared as it
    // stands, so "" demands that a refused run printed nothing.
    EXPECT_EQ(result.out, c.out == "progress"     ? progress
                          : c.out == "unfinished" ? unfinished
                                                  : c.out);
    // Holds for every row: whatever happens to the output, the input is never changed. Compared as
    // a truth value, so that a failure does not print the whole file.
    EXPECT_TRUE(ReadFile("in.txt") == input);
    for (const FileAfter& file : c.files) {
      SCOPED_TRACE(file.name);
      struct stat info = {};
      // stat follows links, so a name that is a link is judged by what it leads to, and a dangling
      // link counts as absent.
      bool exists = ::stat(Path(file.name).c_str(), &info) == 0;
      EXPECT_EQ(exists, file.bytes != kAbsent);
      // Nothing more can be checked on a missing file. Where it should have been there, the line
      // above has already reported that.
      if (!exists) continue;
      EXPECT_TRUE(ReadFile(file.name) == file.bytes);
      if (file.mode >= 0) {
        // The mask takes off the bits for the kind of file and leaves the permissions with the
        // three special bits. The cast avoids comparing signed with unsigned; the value is known
        // to be 0 or more here.
        EXPECT_EQ(info.st_mode & 07777, unsigned(file.mode));
      }
      if (file.owner >= 0) {
        EXPECT_EQ(info.st_uid, unsigned(file.owner));
      }
      if (file.group >= 0) {
        EXPECT_EQ(info.st_gid, unsigned(file.group));
      }
      if (!file.acl.empty()) {
        EXPECT_EQ(Acl(Path(file.name)), file.acl);
      }
      if (file.capability >= 0) {
        // With no buffer and a size of 0, getxattr only reports the length of the attribute. A
        // negative answer means that it could not be had, which here counts as having no
        // capability.
        bool capable = ::getxattr(Path(file.name).c_str(),
                                  "security.capability", nullptr, 0) >= 0;
        EXPECT_EQ(capable, file.capability == 1);
      }
    }
    // Asked after every kind of end, refused, failed or finished: the program has to take its
    // temporary file away by itself each time.
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

// The edges of the output, where a run must be refused before it does its
// work, or must leave a replaced output as readable, and as little, as the
// old one: the status, all of standard error and standard output, and the
// bytes (and where it matters the bits and owners) of every file involved.
TEST_F(EdgeTest, OutputEdgesAreRefusedBeforeTheWorkOrKeepTheOldFilesWay) {
  const std::string input = ManyRecipes(30);
  WriteFile("in.txt", input);
  // This run sets the measure for the table: its output gives `converted` and its standard output
  // gives `progress`. The cases do not judge the conversion itself, just whether the output is
  // this one or the old one.
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  // Kept in memory because the first case that runs empties the folder and plain.dkf goes with it.
  const std::string converted = ReadFile("plain.dkf");
  const std::string old = kOldOutput;
  // Linux takes at most 4096 bytes for one path with its terminating zero. This name of 4090 fits,
  // while the two below are too long to be passed to the system in one piece; the table pins the
  // program's own limit between them. They differ by a single slash and lead to the same out.dkf.
  const std::string long_name = LongName("out.dkf");
  const std::string longest_name = LongName("out.dkf", 4127);
  const std::string too_long_name = LongName("out.dkf", 4128);
  auto invalid = [](const std::string& name) {
    return Banner() + "DK file name (" + name + ") invalid!\r\n";
  };
  // The text expected when the output itself is fine but nothing can be created beside it.
  // `reason` is the system's own wording for the error.
  auto no_temporary = [&](const std::string& name, const char* reason) {
    return invalid(name) + "rcpcnv: cannot create a temporary file beside " +
           name + ": " + reason + "\r\n";
  };
  // kSharedGroup makes the user a member of a second group, which decides whether the old group
  // can be given to a new file. Changing the user takes root, so the rows that use this ask for
  // kNeedsRoot.
  const RunOptions as_user = {
      .user = kUser, .group = kUserGroup, .groups = {kSharedGroup}};
  const std::string append_only =
      " is append-only (chattr +a): files may be added to it, but none "
      "renamed or replaced\r\n";
  // What getfacl shows for plain 0640 bits: the three base entries and no named user or mask.
  // Expecting this text shows that nothing was inherited from the folder's default ACL.
  const std::string no_acl = "user::rw-\ngroup::r--\nother::---\n\n";
  // 251 letters and 4 for ".dkf" make 255, the most that common Linux file systems allow for one
  // part of a path. A temporary name made by adding something to this one would be too long, so
  // the row shows that the program finds another.
  const std::string name_255 = std::string(251, 'n') + ".dkf";
  const std::string folder_255(255, 'f');
  // A file held open here (not by the runs) and deleted, reached as
  // /proc/PID/fd/N, whose link text names a file that is there:
  // "victim (deleted)".
  const std::string held_name = Path("victim").string();
  // The descriptor stays open across all the cases, as Clear knows nothing of it, and is closed
  // after RunCases. Because of O_CLOEXEC the runs do not inherit it and reach the file only
  // through this process's folder in /proc.
  const int held =
      ::open(held_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  // From now on the file has no name, but it lives as long as the descriptor. The kernel then
  // shows its link text in /proc with " (deleted)" added, the very name that the case gives to
  // another file. A program that trusted that text would replace the wrong file.
  ASSERT_EQ(::unlink(held_name.c_str()), 0);
  const std::string held_link =
      "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held);
  const EdgeCase cases[] = {
      {.what = "the user's own file with a security attribute, which only "
               "root may set, run as the user",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // The folder belongs to the user, so the run may create and rename files in it; the
             // difficulty lies in the attribute alone.
             t.Folder("home", 0755, kUser, kUserGroup);
             t.Make("home/out.dkf", old, 0640, kUser, kUserGroup);
             // Set by the test as root. The user's run cannot set a security attribute on the new
             // file, and the row expects that this does not stop the conversion.
             t.SetAttribute("home/out.dkf", "security.rcpcnv-test", "kept");
             t.SetAttribute("home/out.dkf", "user.note", "kept too");
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = as_user,
       .status = 0,
       .err = ConvertingConsole("in.txt", "home/out.dkf"),
       .out = "progress",
       .files = {{"home/out.dkf", converted, 0640, kUser, kUserGroup}}},
      {.what = "an output name of 255 bytes, the longest a folder holds",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.WriteFile(name_255, old); },
       .args = {"in.txt", name_255},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", name_255),
       .out = "progress",
       .files = {{name_255, converted}}},
      {.what = "an output in a folder whose name is 255 bytes",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.Folder(folder_255, 0755); },
       .args = {"in.txt", folder_255 + "/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", folder_255 + "/out.dkf"),
       .out = "progress",
       .files = {{folder_255 + "/out.dkf", converted}}},
      {.what = "/proc/PID/fd/N of a deleted file beside a 'NAME (deleted)' "
               "file",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.WriteFile("victim (deleted)", old); },
       .args = {"in.txt", held_link},
       .options = {},
       .status = 1,
       .err = invalid(held_link) + "rcpcnv: " + held_link +
              " changed while it was checked, or leads to a deleted file\r\n",
       .out = "",
       .files = {{"victim (deleted)", old}}},
      {.what = "swapped arguments in a folder the user may not write to",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // Root's folder with 0755: the user can read it but create nothing in it. The files
             // are 0666, so their own rights forbid nothing. The row expects to hear that the
             // output is an export, the mistake actually made, and not that the folder is closed.
             t.Folder("ro", 0755);
             t.Make("ro/SOUPS.TXT", input, 0666);
             t.Make("ro/SOUPS.DKF", converted, 0666);
           },
       .args = {"ro/SOUPS.DKF", "ro/SOUPS.TXT"},
       .options = as_user,
       .status = 1,
       .err = invalid("ro/SOUPS.TXT") + ExportReason("ro/SOUPS.TXT"),
       .out = "",
       .files = {{"ro/SOUPS.TXT", input}, {"ro/SOUPS.DKF", converted}}},
      {.what = "a link to a folder that is not there, its text ending in '/'",
       .needs = kNeedsPosixProgram,
       .arrange =
           [&](EdgeTest& t) {
             // Owned by the running user, as the default owner of Link would need root and this
             // row does not ask for it.
             t.Link("to_nothere.dkf", "nothere/", ::geteuid());
           },
       .args = {"in.txt", "to_nothere.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("to_nothere.dkf") +
              "rcpcnv: cannot create to_nothere.dkf: No such file or "
              "directory\r\n",
       .out = "",
       .files = {{"nothere", kAbsent}}},
      {.what = "a socket",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.Socket("sock.dkf"); },
       .args = {"in.txt", "sock.dkf"},
       .options = {},
       .status = 1,
       .err =
           invalid("sock.dkf") +
           "rcpcnv: sock.dkf is a socket, where no file can be written; name "
           "another output file\r\n",
       .out = "",
       .files = {}},
      {.what = "too few descriptors for a temporary file (ulimit -n 5)",
       .needs = kNeedsPlainBuild,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", old); },
       .args = {"in.txt", "out.dkf"},
       .options = {.open_files_limit = 5},
       .status = 1,
       .err = no_temporary("out.dkf", "Too many open files"),
       .out = "",
       .files = {{"out.dkf", old}}},
      {.what = "a file system out of inodes",
       .needs = kNeedsMounts,
       .arrange =
           [&](EdgeTest& t) {
             // Of the two inodes the root folder of the tmpfs takes one and out.dkf the other, so
             // nothing is left for a temporary file although there is space for its bytes.
             t.Folder("small", 0755);
             t.Mount("small", "tmpfs", "none", "nr_inodes=2,size=64k");
             t.WriteFile("small/out.dkf", old);
           },
       .args = {"in.txt", "small/out.dkf"},
       .options = {},
       .status = 1,
       .err = no_temporary("small/out.dkf", "No space left on device"),
       .out = "",
       .files = {{"small/out.dkf", old}}},
      {.what = "a new output by a name of 4090 characters",
       .needs = kNeedsNothing,
       .arrange = [](EdgeTest&) {},
       .args = {"in.txt", long_name},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", long_name),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "an existing output by a name of 4090 characters",
       .needs = kNeedsNothing,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", old); },
       .args = {"in.txt", long_name},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", long_name),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "the longest name that converts (4127 characters)",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", old); },
       .args = {"in.txt", longest_name},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", longest_name),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "a name of 4128 characters",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", old); },
       .args = {"in.txt", too_long_name},
       .options = {},
       .status = 1,
       .err = invalid(too_long_name) + "rcpcnv: cannot create " +
              too_long_name + ": File name too long\r\n",
       .out = "",
       .files = {{"out.dkf", old}}},
      {.what = "a link that leads to itself, on the way to the output",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest&) {
             // The link names itself in its own folder, so following it never ends. It is made
             // directly and not with Link, whose default owner is root, because this row runs for
             // any user.
             std::filesystem::create_symlink("loop", Path("loop"));
           },
       .args = {"in.txt", "loop/out.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("loop/out.dkf") +
              "rcpcnv: cannot create loop/out.dkf: Too many levels of symbolic "
              "links\r\n",
       .out = "",
       .files = {}},
      {.what = "a link that leads to itself, as the output",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest&) {
             // The same loop as the last part of the name, where the program meets it while
             // looking at the output and not at a folder on the way.
             std::filesystem::create_symlink("loop", Path("loop"));
           },
       .args = {"in.txt", "loop"},
       .options = {},
       .status = 1,
       .err =
           invalid("loop") +
           "rcpcnv: cannot create loop: Too many levels of symbolic links\r\n",
       .out = "",
       .files = {}},
      {.what = "a last part of 256 bytes",
       .needs = kNeedsNothing,
       .arrange = [](EdgeTest&) {},
       .args = {"in.txt", std::string(256, 'n')},
       .options = {},
       .status = 1,
       .err = invalid(std::string(256, 'n')) + "rcpcnv: cannot create " +
              std::string(256, 'n') + ": File name too long\r\n",
       .out = "",
       .files = {}},
      {.what =
           "another user's link in a sticky world-writable folder, run as root",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [](EdgeTest& t) {
             // The sticky bit and write permission for everyone are what protected_symlinks asks
             // for. The folder is root's, the link another user's, and the run is root's, so the
             // link belongs neither to the one who follows it nor to the folder's owner, and the
             // kernel refuses to follow it.
             t.Folder("pub", 01777);
             t.Folder("priv", 0700);
             // Root could write to this file without trouble, so if the link were followed its
             // content would be lost. That it stays is what the row checks.
             t.Make("priv/victim", "victim\n", 0600);
             t.Link("pub/out.dkf", "../priv/victim", kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 1,
       .err =
           invalid("pub/out.dkf") +
           "rcpcnv: cannot open pub/out.dkf for writing: Permission denied\r\n",
       .out = "",
       .files = {{"priv/victim", "victim\n", 0600, 0, 0}}},
      {.what = "another user's dangling link in a sticky world-writable folder",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [](EdgeTest& t) {
             t.Folder("pub", 01777);
             t.Folder("priv", 0700);
             // The target does not exist, so there is no old content to lose. The harm would be a
             // new file of root's at a place another user chose, and priv/new.dkf must therefore
             // stay absent.
             t.Link("pub/out.dkf", "../priv/new.dkf", kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 1,
       .err =
           invalid("pub/out.dkf") +
           "rcpcnv: cannot open pub/out.dkf for writing: Permission denied\r\n",
       .out = "",
       .files = {{"priv/new.dkf", kAbsent}}},
      {.what = "the folder owner's link in a sticky world-writable folder",
       .needs = kNeedsRoot,
       .arrange =
           [](EdgeTest& t) {
             // Here the link's owner also owns the folder, which the kernel's rule allows. The
             // result is the same with the rules on or off, so the row does not ask for them.
             t.Folder("pub", 01777, kOtherUser, kOtherUser);
             t.Folder("priv", 0700);
             // An import file, since the program has to be willing to replace it. The check on
             // priv/victim shows that the file behind the link gets the new content and keeps its
             // 0600.
             t.Make("priv/victim", kOldImportFile, 0600);
             t.Link("pub/out.dkf", "../priv/victim", kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "pub/out.dkf"),
       .out = "progress",
       .files = {{"priv/victim", converted, 0600, 0, 0}}},
      {.what = "the lower file of an overlay as the output of its merged view",
       .needs = kNeedsOverlay,
       .arrange = [](EdgeTest& t) { t.Overlay(); },
       .args = {"ov/merged/in.txt", "ov/lower/in.txt"},
       .options = {},
       .status = 1,
       .err = invalid("ov/lower/in.txt") + ExportReason("ov/lower/in.txt"),
       .out = "",
       .files = {{"ov/lower/in.txt", input}, {"ov/upper/in.txt", kAbsent}}},
      {.what = "the upper file of an overlay as the output of its merged view",
       .needs = kNeedsOverlay,
       .arrange =
           [&](EdgeTest& t) {
             // Writing through the merged view leaves the lower file alone and puts a whole copy
             // in ov/upper. The input and the output named here are then one file seen at two
             // places.
             t.Overlay();
             t.WriteFile("ov/merged/in.txt", input);  // copied up
           },
       .args = {"ov/merged/in.txt", "ov/upper/in.txt"},
       .options = {},
       .status = 1,
       .err = invalid("ov/upper/in.txt") + ExportReason("ov/upper/in.txt"),
       .out = "",
       .files = {{"ov/upper/in.txt", input}}},
      {.what = "progress appended to the lower file of the overlay's input",
       .needs = kNeedsOverlay,
       .arrange = [](EdgeTest& t) { t.Overlay(); },
       .args = {"ov/merged/in.txt", "o.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "ov/lower/in.txt"},
       .status = 1,
       .err = "rcpcnv: standard output is the input file ov/merged/in.txt; "
              "send it "
              "to another file\r\n",
       .out = "",
       .files = {{"ov/lower/in.txt", input}, {"o.dkf", kAbsent}}},
      {.what =
           "progress appended to the lower file of an input that is no export",
       .needs = kNeedsOverlay,
       .arrange =
           [](EdgeTest& t) {
             t.Overlay();
             // With an input that does not look like an export, the refusal can only come from
             // recognizing standard output as the input file, not from what the file holds.
             t.WriteFile("ov/lower/in.txt", "Title,Category\r\n");
           },
       .args = {"ov/merged/in.txt", "o.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "ov/lower/in.txt"},
       .status = 1,
       .err = "rcpcnv: standard output is the input file ov/merged/in.txt; "
              "send it "
              "to another file\r\n",
       .out = "",
       .files = {{"ov/lower/in.txt", "Title,Category\r\n"},
                 {"o.dkf", kAbsent}}},
      {.what = "a 0640 file of a group the user is in, not the primary one",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // The user owns the folder and can therefore put a new file in the old one's place.
             t.Folder("shared", 0755, kUser, kSharedGroup);
             // As a member of kSharedGroup the user may give the new file that group, so group and
             // bits can both stay as they were.
             t.Make("shared/out.dkf", old, 0640, kUser, kSharedGroup);
           },
       .args = {"in.txt", "shared/out.dkf"},
       .options = as_user,
       .status = 0,
       .err = ConvertingConsole("in.txt", "shared/out.dkf"),
       .out = "progress",
       .files = {{"shared/out.dkf", converted, 0640, kUser, kSharedGroup}}},
      {.what =
           "a 0644 file of a group the user is not in: bits of others cleared",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("shared", 0755, kUser, kSharedGroup);
             // The user cannot give a file to kOtherGroup, so the new file falls to kUserGroup.
             // With the old bits, 0644, the 4 for the group would go to different people than
             // before, and members of the old group would count as others. The row expects 0600,
             // which opens the file to nobody new.
             t.Make("shared/out.dkf", old, 0644, kUser, kOtherGroup);
           },
       .args = {"in.txt", "shared/out.dkf"},
       .options = as_user,
       .status = 0,
       .err = ConvertingConsole("in.txt", "shared/out.dkf"),
       .out = "progress",
       .files = {{"shared/out.dkf", converted, 0600, kUser, kUserGroup}}},
      {.what = "a user's 0600 file converted by root (sudo)",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // The run is root's, so a new file would be root's as well. The row expects owner,
             // group and 0600 to be carried over, as otherwise the user could no longer open the
             // file.
             t.Folder("home", 0755, kUser, kUserGroup);
             t.Make("home/out.dkf", old, 0600, kUser, kUserGroup);
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "home/out.dkf"),
       .out = "progress",
       .files = {{"home/out.dkf", converted, 0600, kUser, kUserGroup}}},
      {.what = "an existing output in an append-only folder (chattr +a)",
       .needs = kNeedsFolderFlags,
       .arrange =
           [](EdgeTest& t) {
             // Root alone does not help against the mark: the kernel lets files be added to such a
             // folder but none renamed or removed, and replacing a file by a rename does just
             // that.
             t.LockedFolder(FS_APPEND_FL, {"small/locked/out.dkf"});
           },
       .args = {"in.txt", "small/locked/out.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("small/locked/out.dkf") + "rcpcnv: the folder of " +
              "small/locked/out.dkf" + append_only,
       .out = "",
       .files = {{"small/locked/out.dkf", old}}},
      {.what = "a new output in an append-only folder (chattr +a)",
       .needs = kNeedsFolderFlags,
       .arrange = [](EdgeTest& t) { t.LockedFolder(FS_APPEND_FL, {}); },
       .args = {"in.txt", "small/locked/new.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("small/locked/new.dkf") + "rcpcnv: the folder of " +
              "small/locked/new.dkf" + append_only,
       .out = "",
       .files = {{"small/locked/new.dkf", kAbsent}}},
      {.what =
           "a new output in an append-only drop-box folder (0333, chattr +a)",
       .needs = kNeedsFolderFlags | kNeedsRoot,
       .arrange =
           [](EdgeTest& t) {
             t.Folder("small", 0755);
             t.Mount("small", "tmpfs", "none", "size=64k");
             // Not done with LockedFolder, because this folder needs its own mode and owner, and
             // both have to be set before the mark, which forbids changing them. With 0333 the
             // user may enter the folder and add to it but not open it for reading, so the mark
             // has to be noticed some other way.
             t.Folder("small/locked", 0333, kUser, kUserGroup);
             ASSERT_TRUE(t.MarkFolder("small/locked", FS_APPEND_FL));
           },
       .args = {"in.txt", "small/locked/new.dkf"},
       .options = {.obey_permissions_if_root = true,
                   .user = kUser,
                   .group = kUserGroup},
       .status = 1,
       .err = invalid("small/locked/new.dkf") + "rcpcnv: the folder of " +
              "small/locked/new.dkf" + append_only,
       .out = "",
       .files = {{"small/locked/new.dkf", kAbsent}}},
      {.what = "an existing output in an immutable folder (chattr +i)",
       .needs = kNeedsFolderFlags,
       .arrange =
           [](EdgeTest& t) {
             // An immutable folder takes no new file at all, so here not even a temporary file
             // could be made. The row expects a message that tells it apart from an append-only
             // folder.
             t.LockedFolder(FS_IMMUTABLE_FL, {"small/locked/out.dkf"});
           },
       .args = {"in.txt", "small/locked/out.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("small/locked/out.dkf") +
              "rcpcnv: the folder of small/locked/out.dkf is immutable (chattr "
              "+i): nothing in it may be added, renamed or replaced\r\n",
       .out = "",
       .files = {{"small/locked/out.dkf", old}}},
      {.what = "a 0640 file without an ACL in a folder with a default ACL",
       .needs = kNeedsAcl,
       .arrange =
           [&](EdgeTest& t) {
             // The file is made before the folder gets its default ACL, so it has none. A new file
             // made there afterwards, such as a temporary one, inherits an entry for user 5555;
             // unless that is taken off, the replaced output would be open to someone who could
             // not read the old one.
             t.Folder("acl", 0755);
             t.Make("acl/out.dkf", old, 0640);
             t.SetAcl("-d -m u:5555:rwx", "acl");
           },
       .args = {"in.txt", "acl/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "acl/out.dkf"),
       .out = "progress",
       .files = {{"acl/out.dkf", converted, 0640, -1, -1, no_acl}}},
      {.what = "a new file in a folder whose default ACL keeps others out",
       .needs = kNeedsAcl,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("acl", 0755);
             // Only the entry for others is given, and setfacl takes the missing ones from the
             // folder's 0755: rwx for the owner and r-x for the group. A file created there with
             // 0666 gets what both allow, so rw-, r-- and nothing, which is the 0640 expected.
             t.SetAcl("-d -m o::---", "acl");
           },
       .args = {"in.txt", "acl/new.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "acl/new.dkf"),
       .out = "progress",
       .files = {{"acl/new.dkf", converted, 0640, -1, -1,
                  "user::rw-\ngroup::r--\nother::---\n\n"}}},
      {.what =
           "a file with an ACL of its own in a folder with another default ACL",
       .needs = kNeedsAcl,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("acl", 0755);
             // The file's ACL and the folder's default name different users on purpose. The result
             // must show 5555, from the old file, and not 6666, from the folder. The mask r--
             // covers both the group and user 5555, and it is the mask that shows as the middle
             // digit of 0640.
             t.Make("acl/out.dkf", old, 0640);
             t.SetAcl("-m u:5555:r", "acl/out.dkf");
             t.SetAcl("-d -m u:6666:rwx", "acl");
           },
       .args = {"in.txt", "acl/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "acl/out.dkf"),
       .out = "progress",
       .files = {{"acl/out.dkf", converted, 0640, -1, -1,
                  "user::rw-\nuser:5555:r--\ngroup::r--\nmask::r--\nother::---"
                  "\n\n"}}},
      {.what = "an empty conversion over a file with a capability (setcap)",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // Linux drops a file's capability when bytes are written to it. An empty conversion
             // writes none, so a capability copied to the new file along with other attributes
             // would stay there; the row expects it gone.
             t.WriteFile("empty.txt", "");
             t.Make("out.dkf", old, 0755);
             t.GiveCapability("out.dkf");
           },
       .args = {"empty.txt", "out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("empty.txt", "out.dkf"),
       .out = "End of File!\r\n",
       .files = {{"out.dkf", "", 0755, 0, 0, {}, 0}}},
      {.what = "another user's 0664 file of a group the user is in",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // The group may write to the folder and it has no sticky bit, so the user may replace
             // a file that is not the user's own. Someone who is not root cannot give a file away,
             // so the new owner is kUser, while the group and 0664 can be kept.
             t.Folder("shared", 0775, kOtherUser, kSharedGroup);
             t.Make("shared/out.dkf", old, 0664, kOtherUser, kSharedGroup);
           },
       .args = {"in.txt", "shared/out.dkf"},
       .options = as_user,
       .status = 0,
       .err = ConvertingConsole("in.txt", "shared/out.dkf"),
       .out = "progress",
       .files = {{"shared/out.dkf", converted, 0664, kUser, kSharedGroup}}},
      {.what = "without statx, a plain file",
       .needs = kNeedsStrace,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", old); },
       .args = {"in.txt", "out.dkf"},
       .options = WithoutStatx(),
       .status = 0,
       .err = ConvertingConsole("in.txt", "out.dkf"),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "without statx, a file bound onto the output from another file "
               "system",
       .needs = kNeedsStrace | kNeedsMounts,
       .arrange =
           [&](EdgeTest& t) {
             // A file with a mount on it cannot be replaced by a rename; the kernel answers that
             // it is busy. Without statx the program does not see the mount beforehand, so this
             // row ends after the work, with status 2 and progress that lacks its last line.
             t.Folder("other", 0755);
             t.Mount("other", "tmpfs", "none", "size=64k");
             t.WriteFile("other/file", old);
             // The mount point has to exist before the bind. Both files hold the same old content,
             // so the check on out.dkf expects that content whichever of the two it reads.
             t.WriteFile("out.dkf", old);
             t.Bind("other/file", "out.dkf");
           },
       .args = {"in.txt", "out.dkf"},
       .options = WithoutStatx(),
       .status = 2,
       .err = ConvertingConsole("in.txt", "out.dkf") +
              "rcpcnv: cannot replace out.dkf: Device or resource busy\r\n",
       .out = "unfinished",
       .files = {{"out.dkf", old}}},
  };

  // Available runs here, while the arguments are worked out, so the namespace has been entered
  // before the first case. The held descriptor is closed only after the whole table.
  RunCases(cases, Available(), input, plain.out);
  ::close(held);
}

// A FUSE view of an append-only folder hides the mark, so the rename fails
// only after the work, and the temporary file may not be removed either:
// the reason line names it, and the old output is kept.
TEST_F(EdgeTest, TemporaryFileThatCannotBeRemovedIsNamed) {
  // Both bits are needed, so the comparison below is with the whole set. A plain test for "not
  // zero" would go on with just one of them.
  constexpr unsigned kNeeds = kNeedsFolderFlags | kNeedsBindfs;
  if ((Available() & kNeeds) != kNeeds) {
    GTEST_SKIP() << "needs root, a tmpfs that keeps chattr +a, and bindfs";
  }
  WriteFile("in.txt", ManyRecipes(30));
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  // Available has entered the private namespace above, so this mount and the view stay within it.
  // The test arranges everything by itself, since RunCases would count the temporary file left
  // behind as a failure.
  LockedFolder(FS_APPEND_FL, {"small/locked/out.dkf"});
  Bindfs("small/locked", "view");

  RunResult result = Run({"in.txt", "view/out.dkf"});
  EXPECT_EQ(result.status, 2);
  // The temporary file's name cannot be known beforehand, so the message is checked in two parts,
  // the text before the name and the text after it.
  const std::string before = ConvertingConsole("in.txt", "view/out.dkf") +
                             "rcpcnv: cannot replace view/out.dkf: Operation "
                             "not permitted; the temporary file view/";
  const std::string after = " cannot be removed either: delete it\r\n";
  // ASSERT, because the name is cut out by the lengths of these two parts. With another message
  // the lengths would not fit and the checks below would be about nonsense.
  ASSERT_TRUE(result.err.starts_with(before) && result.err.ends_with(after))
      << result.err;
  std::string left = result.err.substr(
      before.size(), result.err.size() - before.size() - after.size());
  // That one alone, seen in the folder and through its view.
  EXPECT_EQ(TemporaryFiles(), (std::vector<std::string>{left, left}));
  // The file named in the message holds the finished conversion, so the work of the run is not
  // lost.
  EXPECT_EQ(ReadFile("view/" + left), ReadFile("plain.dkf"));
  EXPECT_EQ(ReadFile("view/out.dkf"), kOldOutput);
}

// Only an empty file or an import file is replaced. An MKC export, even
// saved again by an editor, another collection named by a slip, the input
// under a name that no identity check sees, anybody's notes or pictures, and
// a file whose first bytes cannot be read (it may not be, a FUSE view shows
// it write-only, the disk fails) are kept, and the run refused before the
// work. A standard stream may be added to any file but an export or one
// that cannot be looked at.
TEST_F(EdgeTest, OnlyEmptyAndImportFilesAreReplaced) {
  const std::string input = ManyRecipes(30);
  WriteFile("in.txt", input);
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  const std::string converted = ReadFile("plain.dkf");
  // Three recipes where the input has thirty, so the two exports differ and a mix-up would show in
  // the comparison.
  const std::string southern = ManyRecipes(3);
  auto invalid = [](const std::string& name) {
    return Banner() + "DK file name (" + name + ") invalid!\r\n";
  };
  // Without kSharedGroup, unlike the user of the other tables: these rows are about reading
  // rights, and no group plays a part in them.
  const RunOptions as_user = {.user = kUser, .group = kUserGroup};
  const EdgeCase cases[] = {
      {.what = "another collection named as the output by a slip",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest& t) {
             // The row names its own input. The in.txt that RunCases writes for every case is not
             // used here, but it is still checked for changes.
             t.WriteFile("FAMILY.TXT", input);
             t.WriteFile("SOUTHERN.TXT", southern);
           },
       .args = {"FAMILY.TXT", "SOUTHERN.TXT"},
       .options = {},
       .status = 1,
       .err = invalid("SOUTHERN.TXT") + ExportReason("SOUTHERN.TXT"),
       .out = "",
       .files = {{"SOUTHERN.TXT", southern}, {"FAMILY.TXT", input}}},
      {.what = "a copy of the input as the output",
       .needs = kNeedsNothing,
       .arrange = [&](EdgeTest& t) { t.WriteFile("copy.txt", input); },
       .args = {"in.txt", "copy.txt"},
       .options = {},
       .status = 1,
       .err = invalid("copy.txt") + ExportReason("copy.txt"),
       .out = "",
       .files = {{"copy.txt", input}}},
      {.what = "the input through a FUSE view of its folder",
       .needs = kNeedsBindfs,
       .arrange =
           [&](EdgeTest& t) {
             // The view has a device number of its own, so comparing device and inode does not
             // show that the two names are one file. The refusal rests on the content, which is
             // why the message speaks of an export and not of the input.
             t.Folder("src", 0755);
             t.WriteFile("src/in.txt", input);
             t.Bindfs("src", "view");
           },
       .args = {"src/in.txt", "view/in.txt"},
       .options = {},
       .status = 1,
       .err = invalid("view/in.txt") + ExportReason("view/in.txt"),
       .out = "",
       .files = {{"src/in.txt", input}}},
      {.what =
           "progress appended to the input through a FUSE view of its folder",
       .needs = kNeedsBindfs,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("src", 0755);
             t.WriteFile("src/in.txt", input);
             // The same disguise for standard output. The message calls it a file that looks like
             // an export, where the overlay rows, in which the identity is recognized, call it the
             // input file.
             t.Bindfs("src", "view");
           },
       .args = {"src/in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "view/in.txt"},
       .status = 1,
       .err =
           "rcpcnv: standard output is a file that looks like an MKC export; "
           "send it to another file\r\n",
       .out = "",
       .files = {{"src/in.txt", input}, {"out.dkf", kAbsent}}},
      {.what = "an export saved again with a byte-order mark",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest& t) {
             // The mark puts three bytes before the first line of the export, so looking at the
             // very start of the file for the export's text is not enough.
             t.WriteFile("EDITED.TXT", "\xEF\xBB\xBF" + southern);
           },
       .args = {"in.txt", "EDITED.TXT"},
       .options = {},
       .status = 1,
       .err = invalid("EDITED.TXT") + ExportReason("EDITED.TXT"),
       .out = "",
       .files = {{"EDITED.TXT", "\xEF\xBB\xBF" + southern}}},
      {.what = "an export led by a blank line",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest& t) { t.WriteFile("EDITED.TXT", "\r\n" + southern); },
       .args = {"in.txt", "EDITED.TXT"},
       .options = {},
       .status = 1,
       .err = invalid("EDITED.TXT") + ExportReason("EDITED.TXT"),
       .out = "",
       .files = {{"EDITED.TXT", "\r\n" + southern}}},
      {.what = "an export saved as UTF-16",
       .needs = kNeedsNothing,
       .arrange = [&](EdgeTest& t) { t.WriteFile("WIDE.TXT", kUtf16Export); },
       .args = {"in.txt", "WIDE.TXT"},
       .options = {},
       .status = 1,
       .err = invalid("WIDE.TXT") + ExportReason("WIDE.TXT"),
       .out = "",
       .files = {{"WIDE.TXT", kUtf16Export}}},
      {.what = "several files given at once, notes as the output",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest& t) {
             // With three arguments the second is taken as the output. The row expects the refusal
             // to be about this file, and the third one to be left alone as well.
             t.WriteFile("Grandma notes.txt", "Pie: less sugar.\r\n");
             t.WriteFile("pie.jpg", "\xFF\xD8\xFF\xE0 picture");
           },
       .args = {"in.txt", "Grandma notes.txt", "pie.jpg"},
       .options = {},
       .status = 1,
       .err =
           invalid("Grandma notes.txt") + OtherFileReason("Grandma notes.txt"),
       .out = "",
       .files = {{"Grandma notes.txt", "Pie: less sugar.\r\n"},
                 {"pie.jpg", "\xFF\xD8\xFF\xE0 picture"}}},
      {.what = "an output whose first bytes fail to read",
       .needs = kNeedsStrace,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", southern); },
       .args = {"in.txt", "out.dkf"},
       .options = FailingCalls("pread64", "EIO", Path("out.dkf")),
       .status = 1,
       .err = invalid("out.dkf") +
              UnreadableReason("out.dkf", "Input/output error"),
       .out = "",
       .files = {{"out.dkf", southern}}},
      {.what = "an import file whose first bytes fail to read",
       .needs = kNeedsStrace,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", kOldImportFile); },
       .args = {"in.txt", "out.dkf"},
       .options = FailingCalls("pread64", "EIO", Path("out.dkf")),
       .status = 1,
       .err = invalid("out.dkf") +
              UnreadableReason("out.dkf", "Input/output error"),
       .out = "",
       .files = {{"out.dkf", kOldImportFile}}},
      {.what =
           "progress appended to an export saved again with a byte-order mark",
       .needs = kNeedsPosixProgram,
       .arrange =
           [&](EdgeTest& t) {
             // Appending would not destroy the export but would spoil it with progress lines, so
             // it is refused like replacing it. The file must stay as it was to the last byte.
             t.WriteFile("EDITED.TXT", "\xEF\xBB\xBF" + southern);
           },
       .args = {"in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "EDITED.TXT"},
       .status = 1,
       .err =
           "rcpcnv: standard output is a file that looks like an MKC export; "
           "send it to another file\r\n",
       .out = "",
       .files = {{"EDITED.TXT", "\xEF\xBB\xBF" + southern},
                 {"out.dkf", kAbsent}}},
      {.what = "messages appended to an export saved as UTF-16",
       .needs = kNeedsPosixProgram,
       .arrange = [&](EdgeTest& t) { t.WriteFile("WIDE.TXT", kUtf16Export); },
       .args = {"in.txt", "out.dkf"},
       .options = {.stderr_file = "WIDE.TXT"},
       .status = 1,
       .err = "",
       .out = "rcpcnv: standard error is a file that looks like an MKC export; "
              "send it to another file\r\n",
       .files = {{"WIDE.TXT", kUtf16Export}, {"out.dkf", kAbsent}}},
      {.what =
           "progress appended to a log that cannot be checked without /proc",
       .needs = kNeedsMounts | kNeedsPlainBuild,
       .arrange = [&](EdgeTest& t) { t.WriteFile("log", "earlier\r\n"); },
       .args = {"in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "log",
                   .without_proc = true},
       .status = 1,
       .err = kUncheckedStream,
       .out = "",
       .files = {{"log", "earlier\r\n"}, {"out.dkf", kAbsent}}},
      {.what = "progress appended to an empty log without /proc",
       .needs = kNeedsMounts | kNeedsPlainBuild,
       .arrange = [&](EdgeTest& t) { t.WriteFile("log", ""); },
       .args = {"in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "log",
                   .without_proc = true},
       .status = 0,
       .err = ConvertingConsole("in.txt", "out.dkf"),
       .out = "",
       .files = {{"log", plain.out}, {"out.dkf", converted}}},
      {.what = "progress appended to a log and to an import file",
       .needs = kNeedsPosixProgram,
       .arrange =
           [&](EdgeTest& t) {
             // Text that is no export may be added to. Each stream is led to a file of its own, so
             // the run's `err` and `out` are empty and their texts are expected at the end of
             // these files, behind what was there.
             t.WriteFile("log", "earlier\r\n");
             t.WriteFile("old.dkf", kOldImportFile);
           },
       .args = {"in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "log",
                   .stderr_file = "old.dkf"},
       .status = 0,
       .err = "",
       .out = "",
       .files = {{"log", "earlier\r\n" + plain.out},
                 {"old.dkf",
                  kOldImportFile + ConvertingConsole("in.txt", "out.dkf")},
                 {"out.dkf", converted}}},
      {.what = "an empty output",
       .needs = kNeedsNothing,
       .arrange = [&](EdgeTest& t) { t.WriteFile("out.dkf", ""); },
       .args = {"in.txt", "out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "out.dkf"),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "an import file of an earlier run",
       .needs = kNeedsNothing,
       .arrange =
           [&](EdgeTest& t) {
             // Just the first 400 bytes of a conversion, as from a run that was cut off. The row
             // shows that the start of the file is enough to know it as an import file.
             t.WriteFile("out.dkf", converted.substr(0, 400));
           },
       .args = {"in.txt", "out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "out.dkf"),
       .out = "progress",
       .files = {{"out.dkf", converted}}},
      {.what = "a 0200 file the user may not read",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("home", 0755, kUser, kUserGroup);
             // The owner may write to this file but not read it, so the program cannot see that it
             // is an export and has to refuse. The test can still compare the content afterwards,
             // because it runs as root.
             t.Make("home/out.dkf", southern, 0200, kUser, kUserGroup);
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = as_user,
       .status = 1,
       .err = invalid("home/out.dkf") + UnreadableReason("home/out.dkf"),
       .out = "",
       .files = {{"home/out.dkf", southern, 0200, kUser, kUserGroup}}},
      {.what = "an empty 0200 file the user may not read",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("home", 0755, kUser, kUserGroup);
             // Empty files are otherwise replaced, but this one is refused like the row above
             // since it may not be read. For a standard stream the rule is milder: see the row
             // with an empty 0200 log.
             t.Make("home/out.dkf", "", 0200, kUser, kUserGroup);
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = as_user,
       .status = 1,
       .err = invalid("home/out.dkf") + UnreadableReason("home/out.dkf"),
       .out = "",
       .files = {{"home/out.dkf", "", 0200, kUser, kUserGroup}}},
      {.what = "the input through a FUSE view that shows it write-only",
       .needs = kNeedsRoot | kNeedsBindfs,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("src", 0755, kUser, kUserGroup);
             t.Make("src/in.txt", input, 0644, kUser, kUserGroup);
             // allow_other is needed because the view is mounted by root and FUSE otherwise keeps
             // other users out of it. a-r takes the read permission away from everybody in the
             // view, while src/in.txt itself stays readable as the input.
             t.Bindfs("src", "view", "-o allow_other -p a-r");
           },
       .args = {"src/in.txt", "view/in.txt"},
       .options = as_user,
       .status = 1,
       .err = invalid("view/in.txt") + UnreadableReason("view/in.txt"),
       .out = "",
       .files = {{"src/in.txt", input}}},
      {.what =
           "progress appended to the input through a FUSE view that shows it "
           "write-only",
       .needs = kNeedsRoot | kNeedsBindfs,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("src", 0755, kUser, kUserGroup);
             t.Make("src/in.txt", input, 0644, kUser, kUserGroup);
             t.Bindfs("src", "view", "-o allow_other -p a-r");
             // A folder where the user may create the output, so that nothing but the unreadable
             // standard output can stop the run.
             t.Folder("home", 0755, kUser, kUserGroup);
           },
       .args = {"src/in.txt", "home/out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "view/in.txt",
                   .user = kUser,
                   .group = kUserGroup},
       .status = 1,
       .err = kUncheckedStream,
       .out = "",
       .files = {{"src/in.txt", input}, {"home/out.dkf", kAbsent}}},
      {.what = "progress into an empty 0200 file the user may not read",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("home", 0755, kUser, kUserGroup);
             // There is nothing in the file that progress could spoil, so the run goes ahead
             // although the user may not read it. The content after the run is the whole progress,
             // and the 0200 stays.
             t.Make("home/log", "", 0200, kUser, kUserGroup);
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "home/log",
                   .user = kUser,
                   .group = kUserGroup},
       .status = 0,
       .err = ConvertingConsole("in.txt", "home/out.dkf"),
       .out = "",
       .files = {{"home/out.dkf", converted}, {"home/log", plain.out, 0200}}},
      {.what =
           "progress appended to root's log that the user may not read, opened "
           "for the run as sudo or a service manager opens it",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("home", 0755, kUser, kUserGroup);
             // Owned by root through the defaults of Make. The run gets the file already open and
             // can write to it, but it cannot look at what the file holds, and since that is not
             // empty the run is refused.
             t.Make("home/log", "earlier\r\n", 0600);
           },
       .args = {"in.txt", "home/out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "home/log",
                   .user = kUser,
                   .group = kUserGroup},
       .status = 1,
       .err = kUncheckedStream,
       .out = "",
       .files = {{"home/out.dkf", kAbsent}, {"home/log", "earlier\r\n"}}},
  };
  RunCases(cases, Available(), input, plain.out);
}

// In a sticky folder that everyone may write to, the kernel's rules (turned
// on for those rows) keep the run from following another user's link,
// whether it is the output's last name or a folder on the way, and from
// writing into another user's regular file or FIFO, whoever runs it, unless
// the folder's owner owns it; the line gives the kernel's reason. In a sticky
// folder of a group, the rename's own rule keeps another user's file at the
// end of the run. An owner from outside the run's user namespace is no one
// it may act for.
TEST_F(EdgeTest, StickyFoldersKeepOtherUsersLinksAndFiles) {
  const std::string input = ManyRecipes(30);
  WriteFile("in.txt", input);
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  const std::string converted = ReadFile("plain.dkf");
  const std::string old = kOldOutput;
  auto invalid = [](const std::string& name) {
    return Banner() + "DK file name (" + name + ") invalid!\r\n";
  };
  // The text expected when the kernel's rules forbid the last name itself. A link on the way to it
  // gives "cannot create" in place of "cannot open", so those rows spell their text out.
  auto refused = [&](const std::string& name) {
    return invalid(name) + "rcpcnv: cannot open " + name +
           " for writing: Permission denied\r\n";
  };
  const RunOptions as_user = {
      .user = kUser, .group = kUserGroup, .groups = {kSharedGroup}};
  // -r maps the user who runs the command, root here, to root in the new namespace and maps nobody
  // else. Files of other users then show the same substitute number for their owner.
  const RunOptions in_user_namespace = {.wrapper = {"unshare", "-U", "-r"}};
  // Different from kOtherUser on purpose. Inside the namespace both appear as the same unmapped
  // owner, so a plain comparison would take the file's owner for the folder's owner and allow what
  // the kernel refuses.
  constexpr uid_t kThirdUser = 1235;
  const EdgeCase cases[] = {
      {.what = "another user's link to a folder on the way, run as root",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             // The folder is root's and open to all, and the link in it is another user's. Here
             // the link is a folder on the way and not the last name, and the kernel's rule counts
             // for it just the same.
             t.Folder("pub", 01777);
             t.Folder("victim", 0700);
             t.Make("victim/out.dkf", old, 0600);
             t.Link("pub/sub", "../victim", kOtherUser);
           },
       .args = {"in.txt", "pub/sub/out.dkf"},
       .options = {},
       .status = 1,
       .err = invalid("pub/sub/out.dkf") +
              "rcpcnv: cannot create pub/sub/out.dkf: Permission denied\r\n",
       .out = "",
       .files = {{"victim/out.dkf", old, 0600, 0, 0}}},
      {.what = "another user's link on the way to a new output, by an absolute "
               "name",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             t.Folder("victim", 0700);
             // An absolute target this time, and an absolute name for the output, so the walk
             // starts at the root folder and not in the test's folder.
             t.Link("pub/sub", Path("victim").string(), kOtherUser);
           },
       .args = {"in.txt", Path("pub/sub/new.dkf").string()},
       .options = {},
       .status = 1,
       .err = invalid(Path("pub/sub/new.dkf").string()) +
              "rcpcnv: cannot create " + Path("pub/sub/new.dkf").string() +
              ": Permission denied\r\n",
       .out = "",
       .files = {{"victim/new.dkf", kAbsent}}},
      {.what = "the folder owner's link to a folder on the way",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             // The link's owner is the folder's owner, so the rule lets it be followed and the
             // output is created in the folder behind it. This holds with the rules on or off.
             t.Folder("pub", 01777, kOtherUser, kOtherUser);
             t.Folder("mine", 0700);
             t.Link("pub/sub", "../mine", kOtherUser);
           },
       .args = {"in.txt", "pub/sub/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "pub/sub/out.dkf"),
       .out = "progress",
       .files = {{"mine/out.dkf", converted}}},
      {.what = "another user's 0666 file, run as root",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             // Everyone may write to this file by its bits, and root could in any case. The
             // refusal comes from protected_regular, which looks at the file's owner, the folder's
             // owner and the one who opens it.
             t.Make("pub/out.dkf", old, 0666, kOtherUser, kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 1,
       .err = refused("pub/out.dkf"),
       .out = "",
       .files = {{"pub/out.dkf", old, 0666, kOtherUser, kOtherUser}}},
      {.what = "another user's empty 0666 file, run as a user",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             // An empty file would be replaced anywhere else, so this row shows that the owner
             // decides before the content does.
             t.Make("pub/out.dkf", "", 0666, kOtherUser, kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = as_user,
       .status = 1,
       .err = refused("pub/out.dkf"),
       .out = "",
       .files = {{"pub/out.dkf", "", 0666, kOtherUser, kOtherUser}}},
      {.what = "another user's 0666 file, run as a user",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             t.Make("pub/out.dkf", old, 0666, kOtherUser, kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = as_user,
       .status = 1,
       .err = refused("pub/out.dkf"),
       .out = "",
       .files = {{"pub/out.dkf", old, 0666, kOtherUser, kOtherUser}}},
      {.what = "another user's FIFO, run as root",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             // The umask may take bits off the 0666, which does not matter as the run is root's.
             // The owner is changed in a second step, since mkfifo makes the FIFO the caller's.
             ASSERT_EQ(::mkfifo(Path("pub/out.dkf").c_str(), 0666), 0);
             ASSERT_EQ(
                 ::chown(Path("pub/out.dkf").c_str(), kOtherUser, kOtherUser),
                 0);
             t.HoldFifoReader("pub/out.dkf");
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 1,
       .err = refused("pub/out.dkf"),
       .out = "",
       .files = {}},
      {.what = "the folder owner's file, run as root",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777, kOtherUser, kOtherUser);
             // File and folder have the same owner, the exception in the kernel's rule. The new
             // file must again belong to that owner, though root made it.
             t.Make("pub/out.dkf", old, 0644, kOtherUser, kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "pub/out.dkf"),
       .out = "progress",
       .files = {{"pub/out.dkf", converted, 0644, kOtherUser, kOtherUser}}},
      {.what = "the user's own file",
       .needs = kNeedsRoot,
       .arrange =
           [&](EdgeTest& t) {
             t.Folder("pub", 01777);
             // The folder is root's, but the user owns the file. Both the kernel's rule and the
             // sticky bit's rule for renames let owners deal with their own files.
             t.Make("pub/out.dkf", old, 0644, kUser, kUserGroup);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = as_user,
       .status = 0,
       .err = ConvertingConsole("in.txt", "pub/out.dkf"),
       .out = "progress",
       .files = {{"pub/out.dkf", converted, 0644, kUser, kUserGroup}}},
      {.what = "another user's file in a group's sticky folder, run as a user, "
               "kept by the rename",
       .needs = kNeedsRoot | kNeedsNoProtections,
       .arrange =
           [&](EdgeTest& t) {
             // Open to the group and not to everyone, with the kernel's extra rules off. What
             // remains is the sticky bit itself: a file there may be replaced by its owner, the
             // folder's owner or root. The user is none of these, so the rename fails after the
             // work and the status is 2.
             t.Folder("team", 01770, 0, kSharedGroup);
             t.Make("team/out.dkf", old, 0666, kOtherUser, kSharedGroup);
           },
       .args = {"in.txt", "team/out.dkf"},
       .options = as_user,
       .status = 2,
       .err =
           ConvertingConsole("in.txt", "team/out.dkf") +
           "rcpcnv: cannot replace team/out.dkf: Operation not permitted\r\n",
       .out = "unfinished",
       .files = {{"team/out.dkf", old, 0666, kOtherUser, kSharedGroup}}},
      {.what = "another user's file in a group's sticky folder, run as a user, "
               "kept by the kernel",
       .needs = kNeedsRoot | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             // The same folder and file as in the row above, with the rules on. At level 2
             // protected_regular covers folders of a group as well, so the refusal comes before
             // the work, with status 1 and no progress.
             t.Folder("team", 01770, 0, kSharedGroup);
             t.Make("team/out.dkf", old, 0666, kOtherUser, kSharedGroup);
           },
       .args = {"in.txt", "team/out.dkf"},
       .options = as_user,
       .status = 1,
       .err = refused("team/out.dkf"),
       .out = "",
       .files = {{"team/out.dkf", old, 0666, kOtherUser, kSharedGroup}}},
      {.what = "a user's file in another user's group folder, replaced by root",
       .needs = kNeedsRoot | kNeedsNoProtections,
       .arrange =
           [&](EdgeTest& t) {
             // Folder, file and run have three different owners. Root passes the sticky bit's
             // rule, so the rename works; with the rules on, protected_regular would refuse even
             // root, hence kNeedsNoProtections.
             t.Folder("team", 01770, kOtherUser, kSharedGroup);
             t.Make("team/out.dkf", old, 0644, kUser, kUserGroup);
           },
       .args = {"in.txt", "team/out.dkf"},
       .options = {},
       .status = 0,
       .err = ConvertingConsole("in.txt", "team/out.dkf"),
       .out = "progress",
       .files = {{"team/out.dkf", converted, 0644, kUser, kUserGroup}}},
      {.what = "owners from outside a user namespace, in a folder everyone may "
               "write",
       .needs = kNeedsRoot | kNeedsUserNamespace | kNeedsProtections,
       .arrange =
           [&](EdgeTest& t) {
             // Neither owner is mapped in the namespace, so the run must not take them for one
             // person and expect the folder owner's exception to hold. The kernel knows the real
             // ids and refuses.
             t.Folder("pub", 01777, kThirdUser, kThirdUser);
             t.Make("pub/out.dkf", old, 0666, kOtherUser, kOtherUser);
           },
       .args = {"in.txt", "pub/out.dkf"},
       .options = in_user_namespace,
       .status = 1,
       .err = refused("pub/out.dkf"),
       .out = "",
       .files = {{"pub/out.dkf", old, 0666, kOtherUser, kOtherUser}}},
      {.what =
           "an owner from outside a user namespace, in a group's sticky folder",
       .needs = kNeedsRoot | kNeedsUserNamespace | kNeedsNoProtections,
       .arrange =
           [&](EdgeTest& t) {
             // Group 0 is mapped, and through it the run may write to the folder. Its root rights
             // do not reach files whose owner is not mapped, so the sticky bit's rule holds for it
             // as for an ordinary user and the rename is refused after the work.
             t.Folder("team", 01770, kThirdUser, 0);
             t.Make("team/out.dkf", old, 0666, kOtherUser, 0);
           },
       .args = {"in.txt", "team/out.dkf"},
       .options = in_user_namespace,
       .status = 2,
       .err =
           ConvertingConsole("in.txt", "team/out.dkf") +
           "rcpcnv: cannot replace team/out.dkf: Operation not permitted\r\n",
       .out = "unfinished",
       .files = {{"team/out.dkf", old, 0666, kOtherUser, 0}}},
  };
  RunCases(cases, Available(), input, plain.out);
}

// The ACL and the extended attributes of a replaced output stay with it.
TEST_F(EdgeTest, ReplacedOutputKeepsItsAclAndExtendedAttributes) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "POSIX ACLs and extended attributes: ReplaceFileW keeps "
                    "the Windows ones, which Wine does not keep";
  }
  WriteFile("in.txt", ManyRecipes(3));
  WriteFile("out.dkf", kOldOutput);
  // An array and not a pointer, so sizeof gives the whole text with its terminating zero, 21 bytes
  // for 20 characters. The zero is stored in the attribute too, which the comparison at the end
  // relies on.
  const char kNote[] = "kept by the new file";
  // The arranging is also the probe: if either step fails, the test is skipped and not failed.
  // setfacl is tried only after the attribute could be set.
  if (::setxattr(Path("out.dkf").c_str(), "user.rcpcnv-note", kNote,
                 sizeof kNote, 0) != 0 ||
      std::system(
          ("setfacl -m u:5555:r '" + Path("out.dkf").string() + "' 2>/dev/null")
              .c_str()) != 0) {
    GTEST_SKIP() << "setfacl is missing, or " << dir_
                 << " keeps no ACL or user attribute";
  }
  const std::string acl = Acl(Path("out.dkf"));
  // Makes sure that the ACL really holds the added entry. Without this the later comparison could
  // hold between two plain or two empty texts and prove nothing.
  ASSERT_NE(acl.find("user:5555:r--"), std::string::npos) << acl;
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  // Shows that the output was in fact replaced. An untouched old file would keep its ACL and
  // attribute as well and pass the checks that follow.
  EXPECT_NE(ReadFile("out.dkf"), kOldOutput);
  EXPECT_EQ(Acl(Path("out.dkf")), acl);
  char note[64] = {};
  // The length returned counts the stored zero, so the exact size and the text after it together
  // show that the value came through whole.
  EXPECT_EQ(::getxattr(Path("out.dkf").c_str(), "user.rcpcnv-note", note,
                       sizeof note),
            static_cast<ssize_t>(sizeof kNote));
  EXPECT_STREQ(note, kNote);
}

}  // namespace
}  // namespace rcpcnv::testing
