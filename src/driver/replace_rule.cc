#include "driver/replace_rule.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/standard_streams.h"

namespace rcpcnv {
namespace {

constexpr bool IsBlank(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// Whether `text`, read in characters of `width` bytes (1, or 2 for UTF-16)
// whose own byte is at `low` in each and any other byte zero, holds blanks
// and then a double quote.
bool QuoteAfterBlanks(std::string_view text, std::size_t width,
                      std::size_t low) {
  for (std::size_t at = 0; at + width <= text.size(); at += width) {
    if (width == 2 && text[at + 1 - low] != '\0') return false;
    char byte = text[at + low];
    if (byte == '"') return true;
    if (!IsBlank(byte)) return false;
  }
  return false;
}

// The regular file that `name` leads to; false for anything else.
bool RegularFile(const char* name, FileIdentity* identity) {
  return IdentifyNamedFile(name, identity) &&
         identity->kind == FileKind::kRegular;
}

}  // namespace

FileBeginning ClassifyBeginning(std::string_view first_bytes) {
  if (first_bytes.empty()) return FileBeginning::kEmpty;
  if (first_bytes.starts_with(kImportFileOpening)) {
    return FileBeginning::kImportFile;
  }
  // An export saved again by an editor may carry a byte-order mark, a blank
  // line before its first recipe, or be UTF-16 with or without its mark.
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
  constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";
  std::string_view text = first_bytes;
  bool export_like = false;
  if (text.starts_with(kUtf8Mark)) {
    export_like = QuoteAfterBlanks(text.substr(kUtf8Mark.size()), 1, 0);
  } else if (text.starts_with(kUtf16LittleEndianMark)) {
    export_like = QuoteAfterBlanks(text.substr(2), 2, 0);
  } else if (text.starts_with(kUtf16BigEndianMark)) {
    export_like = QuoteAfterBlanks(text.substr(2), 2, 1);
  } else {
    export_like = QuoteAfterBlanks(text, 1, 0) ||
                  QuoteAfterBlanks(text, 2, 0) || QuoteAfterBlanks(text, 2, 1);
  }
  return export_like ? FileBeginning::kMkcExport : FileBeginning::kOther;
}

bool MayReplace(std::string_view first_bytes) {
  FileBeginning beginning = ClassifyBeginning(first_bytes);
  return beginning == FileBeginning::kEmpty ||
         beginning == FileBeginning::kImportFile;
}

namespace {

// True when `a` and `b` are one file, or may be one regular file seen
// through an overlay mount and in its layer. The overlay gives its own
// device number but passes on the size, the times and, for a file it has not
// copied up, the inode number of the file in its layer: the same size and
// modification time, with the same inode number or the same change time to
// the nanosecond, is taken as one file. For the standard streams alone,
// which the run writes into before or after it reads its input: the
// first-byte rule cannot keep them off an input that is empty or that the
// rule would let them write to. An empty log made in the same clock tick as an
// empty input is refused too, which costs nothing but a new name.
bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b) {
  if (!a.known || !b.known) return false;
  if (a.volume == b.volume) return a.number == b.number;
  if (!a.on_overlay && !b.on_overlay) return false;
  return a.kind == FileKind::kRegular && b.kind == FileKind::kRegular &&
         a.size == b.size && a.modified == b.modified &&
         (a.number == b.number || a.changed == b.changed);
}

}  // namespace

StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name) {
  FileIdentity input;
  FileIdentity output;
  bool has_input = RegularFile(input_name, &input);
  bool has_output = RegularFile(output_name, &output);
  StreamOnFile found;
  for (std::string_view name : {kStandardOutput, kStandardError}) {
    NativeFile file =
        name == kStandardOutput ? StandardOutputFile() : StandardErrorFile();
    FileIdentity stream;
    if (!IdentifyOpenFile(file, &stream) || stream.kind != FileKind::kRegular) {
      continue;
    }
    bool on_input = has_input && MayBeOneFile(stream, input);
    bool on_output = has_output && MayBeOneFile(stream, output);
    bool on_export = false;
    bool unreadable = false;
    if (!on_input && !on_output) {
      std::array<char, kBeginningSize> first;
      std::ptrdiff_t got = ReadBeginning(file, first);
      // An empty file is no export, whether it may be read or not.
      unreadable = got < 0 && stream.size != 0;
      on_export =
          !unreadable &&
          ClassifyBeginning({first.data(), static_cast<std::size_t>(got)}) ==
              FileBeginning::kMkcExport;
    }
    if (!on_input && !on_output && !on_export && !unreadable) continue;
    if (name == kStandardError) found.error_on_file = true;
    if (!found.stream.empty()) continue;
    found.stream = name;
    found.on_export = on_export;
    found.unreadable = unreadable;
    if (on_export || unreadable) continue;
    found.file = on_input ? "input" : "output";
    found.name = on_input ? input_name : output_name;
  }
  return found;
}

}  // namespace rcpcnv
