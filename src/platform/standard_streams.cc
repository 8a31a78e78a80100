#include "platform/standard_streams.h"

#include "platform/file_identity.h"

namespace rcpcnv {
namespace {

// The regular file that `name` leads to; false for anything else.
bool RegularFile(const char* name, FileIdentity* identity) {
  return IdentifyNamedFile(name, identity) &&
         identity->kind == FileKind::kRegular;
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
    bool unreadable = false;
    bool on_export = !on_input && !on_output &&
                     StreamBeginsLikeMkcExport(file, stream, &unreadable);
    if (!on_input && !on_output && !on_export) continue;
    if (name == kStandardError) found.error_on_file = true;
    if (!found.stream.empty()) continue;
    found.stream = name;
    found.on_export = on_export;
    found.unreadable = unreadable;
    if (on_export) continue;
    found.file = on_input ? "input" : "output";
    found.name = on_input ? input_name : output_name;
  }
  return found;
}

}  // namespace rcpcnv
