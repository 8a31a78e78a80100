/*
 * Checks ClassifyBeginning against a table of file beginnings, each row pairing raw bytes with the
 * kind they must give. One loop cuts each row to the length a caller may pass, classifies it and
 * compares, so a new case needs only a new row.
 */
#include "driver/replace_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_identity.h"

namespace rcpcnv {
namespace {

using namespace std::string_literals;

struct BeginningCase {
  std::string what;
  // A std::string, so that zero bytes count. A row with a zero byte needs the `s` suffix on its
  // literal: without it "\0\"\0S" would end at its first zero, arrive empty and be classified as
  // kEmpty.
  std::string bytes;
  FileBeginning expected;
};

const BeginningCase kBeginnings[] = {
    {"empty", "", FileBeginning::kEmpty},
    {"import file",
     "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n\r\n",
     FileBeginning::kImportFile},
    {"import file of another version", "----- Recipe in Dish-Keeper v7",
     FileBeginning::kImportFile},
    {"import file cut short", "----- Recipe in Dish-Kee",
     FileBeginning::kOther},
    {"block end alone", "-----\r\n", FileBeginning::kOther},
    {"import line after a blank", " ----- Recipe in Dish-Keeper",
     FileBeginning::kOther},
    {"export", "\"Soup\",\"\",\"Main\"\r\n", FileBeginning::kMkcExport},
    {"quote alone", "\"", FileBeginning::kMkcExport},
    {"export with a UTF-8 mark", "\xEF\xBB\xBF\"Soup\",\"\",\"Main\"\r\n",
     FileBeginning::kMkcExport},
    {"UTF-8 mark alone", "\xEF\xBB\xBF", FileBeginning::kOther},
    {"export after blank lines", "\r\n\r\n \t\"Soup\"",
     FileBeginning::kMkcExport},
    {"export after a mark and blanks", "\xEF\xBB\xBF\r\n  \"Soup\"",
     FileBeginning::kMkcExport},
    {"UTF-16 little-endian export", "\xFF\xFE\"\0S\0o\0"s,
     FileBeginning::kMkcExport},
    {"UTF-16 little-endian export after a blank", "\xFF\xFE \0\r\0\n\0\"\0"s,
     FileBeginning::kMkcExport},
    {"UTF-16 big-endian export", "\xFE\xFF\0\"\0S"s, FileBeginning::kMkcExport},
    {"UTF-16 big-endian export after blanks", "\xFE\xFF\0 \0\t\0\""s,
     FileBeginning::kMkcExport},
    {"UTF-16 little-endian without a mark", " \0\"\0S\0"s,
     FileBeginning::kMkcExport},
    {"UTF-16 big-endian without a mark", "\0\"\0S"s, FileBeginning::kMkcExport},
    {"UTF-16 little-endian text", "\xFF\xFEN\0o\0t\0"s, FileBeginning::kOther},
    {"UTF-16 big-endian text", "\xFE\xFF\0N\0o"s, FileBeginning::kOther},
    {"UTF-16 mark before a UTF-8 quote", "\xFF\xFE\"S", FileBeginning::kOther},
    {"a blank alone", " ", FileBeginning::kOther},
    {"blanks only", "\r\n\r\n\t ", FileBeginning::kOther},
    {"notes", "Grandma's notes\r\n\"Soup\"", FileBeginning::kOther},
    {"a picture", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, FileBeginning::kOther},
    {"a zero byte", "\0"s, FileBeginning::kOther},
    {"quote after other text in UTF-16", "\xFF\xFEx\0\"\0"s,
     FileBeginning::kOther},
    {"quote past the bytes looked at", std::string(kBeginningSize, ' ') + "\"",
     FileBeginning::kOther},
};

TEST(ReplaceRuleTest, FirstBytesTellWhatAFileIs) {
  for (const BeginningCase& c : kBeginnings) {
    std::string_view looked_at = c.bytes;
    // Keeps to the limit ClassifyBeginning is given; a shorter row passes whole. The last row
    // depends on this: its kBeginningSize spaces remain and the quote after them is dropped, so
    // only blanks are seen and the result is kOther. Uncut, it would be kMkcExport.
    looked_at = looked_at.substr(0, kBeginningSize);
    // EXPECT rather than ASSERT, so that one failing row does not hide those after it; `what`
    // tells which row failed.
    EXPECT_EQ(ClassifyBeginning(looked_at), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace rcpcnv
