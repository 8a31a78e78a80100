// How a file shows that it is an MKC text export: its first byte is the
// double quote that opens the first field of its first recipe. The input is
// taken for one by this byte, and an existing file that begins with it is
// never written by a run, so that no collection is lost to an output or a
// redirection named by a slip of the keyboard or reached under another name.

#ifndef RCPCNV_COMMON_MKC_EXPORT_H_
#define RCPCNV_COMMON_MKC_EXPORT_H_

namespace rcpcnv {

inline constexpr char kMkcExportFirstByte = '"';

// True when a file whose first byte is `first_byte` begins like an MKC text
// export.
constexpr bool BeginsLikeMkcExport(char first_byte) {
  return first_byte == kMkcExportFirstByte;
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_MKC_EXPORT_H_
