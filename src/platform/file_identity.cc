/*
 * Compares two identities; an unknown one matches nothing, not even itself.
 */
#include "platform/file_identity.h"

namespace rcpcnv {

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.number == b.number;
}

}  // namespace rcpcnv
