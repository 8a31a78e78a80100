// Room on the stack for the run. The run keeps all its tables on the stack
// (see RunWithTables in run.cc), and a shell or service may start the
// program with a stack limit too small for them, where the run would crash
// part way.

#ifndef RCPCNV_DRIVER_STACK_ROOM_H_
#define RCPCNV_DRIVER_STACK_ROOM_H_

#include <cstdint>

namespace rcpcnv {

// The stack a run may use: its tables take about 1.6 MiB, and the rest is
// left for the library, the sanitizers and the tables growing.
inline constexpr std::uint64_t kRunStackBytes = 4 * 1024 * 1024;

// Makes sure the stack may grow to `bytes`: a lower soft limit is raised to
// that, as far as the hard limit allows. Returns false, with the limit that
// stays in *limit, when the hard limit is lower. A limit that cannot be
// read is taken as room enough.
bool MakeStackRoom(std::uint64_t bytes, std::uint64_t* limit);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_STACK_ROOM_H_
