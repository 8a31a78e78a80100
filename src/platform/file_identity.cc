#include "platform/file_identity.h"

namespace rcpcnv {

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.number == b.number;
}

bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b) {
  if (!a.known || !b.known) return false;
  if (a.volume == b.volume) return a.number == b.number;
  if (!a.on_overlay && !b.on_overlay) return false;
  return a.kind == FileKind::kRegular && b.kind == FileKind::kRegular &&
         a.size == b.size && a.modified == b.modified &&
         (a.number == b.number || a.changed == b.changed);
}

}  // namespace rcpcnv
