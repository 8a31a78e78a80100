#include "driver/stack_room.h"

#include <sys/resource.h>

namespace rcpcnv {

// 64-bit file offsets (_FILE_OFFSET_BITS=64, every target) make the limits
// 64 bits wide on 32-bit targets too, so no size below is cut.
static_assert(sizeof(rlim_t) >= sizeof(std::uint64_t));

// The main thread's stack grows on demand up to the soft limit in force at
// the time, so raising the limit before the run's frames are touched is
// enough.
bool MakeStackRoom(std::uint64_t bytes, std::uint64_t* limit) {
  rlimit current{};
  if (::getrlimit(RLIMIT_STACK, &current) != 0) return true;
  if (current.rlim_cur == RLIM_INFINITY || current.rlim_cur >= bytes) {
    return true;
  }
  if (current.rlim_max != RLIM_INFINITY && current.rlim_max < bytes) {
    *limit = current.rlim_cur;
    return false;
  }
  rlimit raised = current;
  raised.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_STACK, &raised) != 0) {
    *limit = current.rlim_cur;
    return false;
  }
  return true;
}

}  // namespace rcpcnv
