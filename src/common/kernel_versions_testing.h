// For tests only: the versions of a kernel (common/vector_isa.h), for a test
// to run each one alike on the same cases.

#ifndef RCPCNV_COMMON_KERNEL_VERSIONS_TESTING_H_
#define RCPCNV_COMMON_KERNEL_VERSIONS_TESTING_H_

#include <string>
#include <type_traits>
#include <vector>

namespace rcpcnv {

template <typename Function>
struct KernelVersion {
  std::string name;
  Function* run;
};

// The public function `chosen` of the kernel `name`, its portable version
// and its vector version, which is null in a build without one: give it as
// RCPCNV_VECTOR_OR_PORTABLE(FooBySse2, nullptr), so that a build without
// vector instructions names no vector version.
template <typename Function>
std::vector<KernelVersion<Function>> KernelVersions(
    const std::string& name, Function* chosen, Function* portable,
    std::type_identity_t<Function>* vector) {
  std::vector<KernelVersion<Function>> versions = {
      {name, chosen}, {name + ", portable version", portable}};
  if (vector != nullptr)
    versions.push_back({name + ", vector version", vector});
  return versions;
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_KERNEL_VERSIONS_TESTING_H_
