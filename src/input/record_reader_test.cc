#include "input/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

// The non-empty fields of one record, by number.
using FieldList = std::vector<std::pair<int, std::string>>;

FieldList NonEmptyFields(const RecordFields& fields) {
  FieldList list;
  for (int n = 1; n <= kFieldCount; ++n) {
    if (!fields.Field(n).empty()) {
      list.emplace_back(n, std::string(fields.Field(n)));
    }
  }
  return list;
}

// Reads every record of `input`, delivered `chunk` bytes per read.
std::vector<FieldList> ReadAll(std::string_view input, std::size_t chunk,
                               ReadOutcome* last = nullptr) {
  MemorySource source(input, chunk);
  RecordReader reader(source);
  RecordFields fields;
  std::vector<FieldList> records;
  reader.ArmFirstByteCheck();
  EXPECT_TRUE(reader.ReadBlock());
  ReadOutcome outcome = ReadOutcome::kNoRecord;
  while (!reader.InputExhausted()) {
    outcome = reader.ReadRecord(fields);
    if (outcome != ReadOutcome::kRecord) break;
    records.push_back(NonEmptyFields(fields));
  }
  if (last != nullptr) *last = outcome;
  return records;
}

// One input line and the records it gives, most often one.
struct LineCase {
  const char* name;
  std::string line;
  std::vector<FieldList> records;
};

// `count` quoted fields, separated by commas; every `every`th holds
// `text_of_some` and its number, the others are empty.
std::string QuotedFields(int count, const std::string& text_of_some,
                         int every) {
  std::string line;
  for (int n = 1; n <= count; ++n) {
    if (n > 1) line += ',';
    line +=
        '"' + (n % every == 0 ? text_of_some + std::to_string(n) : "") + '"';
  }
  return line;
}

// Every byte value but the four that steer the reader, in fields of 40.
std::pair<std::string, FieldList> EveryOrdinaryByte() {
  std::string text;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '"' && byte != ',' && byte != '\r' && byte != '\n') {
      text += static_cast<char>(byte);
    }
  }
  std::string line;
  FieldList fields;
  for (std::size_t at = 0; at < text.size(); at += 40) {
    const std::string field = text.substr(at, 40);
    line += (at == 0 ? "\"" : ",\"") + field + '"';
    fields.emplace_back(static_cast<int>(fields.size()) + 1, field);
  }
  return {line + "\r\n", fields};
}

std::vector<LineCase> LineCases() {
  const std::string x50(50, 'x');
  std::vector<LineCase> cases = {
      {"quoted fields",
       "\"Soup\",\"Main\",\"\",\"\"\r\n",
       {{{1, "Soup"}, {2, "Main"}}}},
      {"LF without CR", "\"a\",\"b\"\n", {{{1, "a"}, {2, "b"}}}},
      {"last field empty", "\"a\",\"\"\r\n", {{{1, "a"}}}},
      {"commas outside quotes add no field",
       "\"a\",,,\"b\"\n",
       {{{1, "a"}, {2, "b"}}}},
      {"doubled quote opens the next field",
       "\"say \"\"hi\"\"\"\n",
       {{{1, "say "}, {2, "hi"}}}},
      {"three quotes: an empty field between",
       "\"a\"\"\",\"b\"\n",
       {{{1, "a"}, {3, "b"}}}},
      {"unquoted value joins the field before",
       "\"a\",12,\"b\"\n",
       {{{1, "a12"}, {2, "b"}}}},
      {"blank after closing quote joins that field",
       "\"a\" ,\"b\"\n",
       {{{1, "a "}, {2, "b"}}}},
      {"text after an empty field's closing quote",
       "\"\",\"\" x,\"b\"\n",
       {{{2, " x"}, {3, "b"}}}},
      {"text after a closing quote, then empty fields",
       "\"a\"b,\"\",\"\",\"c\"\n",
       {{{1, "ab"}, {4, "c"}}}},
      {"comma inside quotes is kept, CR dropped",
       "\"a,\rb\"\r\n",
       {{{1, "a,b"}}}},
      {"CR at the end of a text", "\"ab\r\",\"c\"\n", {{{1, "ab"}, {2, "c"}}}},
      {"CRs and text between closing quote and LF",
       "\"a\"\r\rx\r\n",
       {{{1, "ax"}}}},
      {"bytes before the first quote are dropped", "xy\"a\"\n", {{{1, "a"}}}},
      {"comma before the first quote", ",\"a\"\n", {{{1, "a"}}}},
      {"control and high bytes are ordinary",
       std::string("\"\t\x1a\xe9\0\xff\"\n", 8),
       {{{1, std::string("\t\x1a\xe9\0\xff", 5)}}}},
      {"only CR LF gives an empty record", "\r\n", {{}}},
      {"only LF gives an empty record", "\n", {{}}},
      {"field keeps its first 50 characters",
       "\"" + std::string(60, 'x') + "\"\n",
       {{{1, x50}}}},
      {"text after a full field is dropped",
       "\"" + x50 + "\"yz,\"b\"\n",
       {{{1, x50}, {2, "b"}}}},
      {"field open at the LF", "\"a\",\"bc\n", {{{1, "a"}, {2, "bc"}}}},
      // The open quote does not carry over: b comes before the next line's
      // first quote and is dropped, and the quotes after it pair up afresh.
      {"LF inside quotes ends the record",
       "\"a\nb\",\"c\"\n",
       {{{1, "a"}}, {{1, ",c"}}}},
      {"every kind of field the block may end at",
       "\"Soup\",\"\",\"\", \" Stew\",\"" + std::string(60, 'x') +
           "\",\"ab\"cd,\"a\"\r\n",
       {{{1, "Soup"},
         {3, " "},
         {4, " Stew"},
         {5, x50},
         {6, "abcd"},
         {7, "a"}}}},
      {"fifty fields, runs of empty ones between",
       QuotedFields(50, "t", 7) + "\r\n",
       {{{7, "t7"},
         {14, "t14"},
         {21, "t21"},
         {28, "t28"},
         {35, "t35"},
         {42, "t42"},
         {49, "t49"}}}},
      {"the fiftieth field after 49 empty ones",
       QuotedFields(50, "t", 50) + "\n",
       {{{50, "t50"}}}},
      {"a field after 50 empty ones is dropped",
       QuotedFields(51, "t", 51) + "\n",
       {{}}},
  };
  // Fields beyond the fiftieth drop their bytes, text after their closing
  // quotes too.
  std::string beyond;
  FieldList fifty;
  for (int n = 1; n <= 53; ++n) {
    beyond += "\"f" + std::to_string(n) + (n == 51 ? "\" x," : "\",");
    if (n <= kFieldCount) fifty.emplace_back(n, "f" + std::to_string(n));
  }
  cases.push_back({"fields beyond the fiftieth", beyond + "\n", {fifty}});
  auto [every_byte, every_byte_fields] = EveryOrdinaryByte();
  cases.push_back(
      {"every ordinary byte value", every_byte, {every_byte_fields}});
  return cases;
}

// Each line is read between two others, whole in one block and then cut by
// the block's end at every byte, so that its fields come out alike whether
// they are taken in the reader's bigger steps or, where the block ends, by
// its byte machine.
TEST(RecordReaderTest, SplitsLinesIntoQuotedFieldsWhereverTheBlockEnds) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.name);
    std::vector<FieldList> expected = {{{1, "first"}}};
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    expected.push_back({{1, "next"}});
    // The first line satisfies the first-byte check and puts the line
    // `before_cut` bytes before the end of the first block.
    auto read = [&](std::size_t before_cut) {
      const std::string first =
          "\"first\"" + std::string(kBlockSize - before_cut - 8, '\r') + "\n";
      return ReadAll(first + c.line + "\"next\"\n", kBlockSize);
    };
    ASSERT_LT(c.line.size() + 8, kBlockSize);
    EXPECT_EQ(read(c.line.size()), expected) << "whole in the first block";
    for (std::size_t at = 1; at < c.line.size(); ++at) {
      ASSERT_EQ(read(at), expected)
          << "block ends " << c.line.size() - at << " bytes into the line";
    }
  }
}

TEST(RecordReaderTest, RecordsCrossingBlockBoundariesReadAlike) {
  std::string input;
  for (int i = 0; i < 300; ++i) {
    input += "\"Recipe " + std::to_string(i) + "\",\"\",\"Soups\",\r\n";
    // A field cut to its capacity, with commas inside its quotes, and text
    // after its closing quote, wherever the blocks happen to end.
    input += "\"" + std::string(30, 'x') + ", " + std::string(30, 'y') +
             "\" z,\"last\"\n";
  }
  std::vector<FieldList> whole = ReadAll(input, 1 << 20);
  ASSERT_EQ(whole.size(), 600u);
  EXPECT_EQ(whole[1],
            (FieldList{{1, std::string(30, 'x') + ", " + std::string(18, 'y')},
                       {2, "last"}}));
  for (std::size_t chunk : {1u, 7u, 2047u, 2048u}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(ReadAll(input, chunk), whole);
  }
}

// A block shorter than the one before keeps that one's bytes behind its
// own; they must not be read as part of the line, whether it ends in a
// field, after one or in its closing quote. With blocks of 5 bytes, the last
// block of the first input holds de" and the bytes after it are the ," of
// the block before; the other sizes leave other bytes behind.
TEST(RecordReaderTest, BytesLeftBehindTheLastBlockAreNotRead) {
  const FieldList first = {{1, "ab"}};
  const FieldList second = {{1, "bc"}, {2, "de"}};
  const struct {
    std::string input;
    std::vector<FieldList> records;
  } cases[] = {
      {"\"ab\"\n\"bc\",\"de\"", {first, second}},
      {"\"ab\"\n\"bc\",\"de", {first, second}},
      {"\"ab\"\n\"bc\",\"de\",", {first, second}},
      {"\"ab\"\n\"bc\",\"de\"\"", {first, second}},
      {"\"ab\"\n\"bc\",\"d\"e", {first, second}},
  };
  for (const auto& c : cases) {
    for (std::size_t chunk = 1; chunk <= c.input.size(); ++chunk) {
      EXPECT_EQ(ReadAll(c.input, chunk), c.records)
          << c.input << " in blocks of " << chunk;
    }
  }
}

// Runs of ordinary bytes are scanned many bytes at a time; a steering byte
// must be found wherever it falls in a run, and bytes that only look special
// (NUL, bytes above 127, the blank) must pass as ordinary ones.
TEST(RecordReaderTest, SteeringBytesAreFoundAtEveryPositionOfARun) {
  const std::string ordinary = std::string("a\0 \xE9\x80\xFF-", 7);
  for (std::size_t before = 0; before <= 40; ++before) {
    for (std::size_t after : {0u, 1u, 15u, 16u, 17u}) {
      SCOPED_TRACE(testing::Message() << before << " then " << after);
      std::string head;
      std::string tail;
      for (std::size_t i = 0; i < before; ++i) head += ordinary[i % 7];
      for (std::size_t i = 0; i < after; ++i) tail += ordinary[(i + 3) % 7];
      const std::string input = "\"" + head + "," + tail + "\",\"" + head +
                                "\r" + tail + "\"\n\"" + head + "\n";
      auto cut = [](const std::string& text) {
        return text.substr(0, FieldText::kCapacity);
      };
      // The first record holds the comma and drops the CR; the second is
      // ended by the LF.
      std::vector<FieldList> expected(2);
      expected[0].emplace_back(1, cut(head + "," + tail));
      if (!head.empty() || !tail.empty()) {
        expected[0].emplace_back(2, cut(head + tail));
      }
      if (!head.empty()) expected[1].emplace_back(1, cut(head));
      for (std::size_t chunk : {1u, 5u, 1u << 20}) {
        EXPECT_EQ(ReadAll(input, chunk), expected) << "chunk " << chunk;
      }
    }
  }
}

TEST(RecordReaderTest, InputOfExactlyOneBlockEndingWithLf) {
  std::string line = "\"" + std::string(100, 'a') + "\"\n";  // 103 bytes
  std::string input;
  while (input.size() + line.size() < kBlockSize) input += line;
  input += "\"" + std::string(kBlockSize - input.size() - 3, 'z') + "\"\n";
  ASSERT_EQ(input.size(), kBlockSize);
  ReadOutcome last;
  std::vector<FieldList> records = ReadAll(input, kBlockSize, &last);
  EXPECT_EQ(records.size(), 20u);
  EXPECT_EQ(last, ReadOutcome::kNoRecord);
}

TEST(RecordReaderTest, EndOfInputWithoutLf) {
  struct Case {
    const char* name;
    std::string tail;
    std::size_t records;
  } cases[] = {
      {"cut-off record that opened a field is kept", "\"b\",\"c", 2},
      {"end-of-file mark is dropped", "\x1a", 1},
      {"blanks and CR are dropped", "  \r", 1},
      {"nothing after the last LF", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FieldList> records = ReadAll("\"a\"\n" + c.tail, 3);
    EXPECT_EQ(records.size(), c.records);
  }
  EXPECT_EQ(ReadAll("\"a\"\n\"b\",\"c", 3).back(),
            (FieldList{{1, "b"}, {2, "c"}}));
}

TEST(RecordReaderTest, EmptyInputIsExhaustedAtOnce) {
  MemorySource source("");
  RecordReader reader(source);
  reader.ArmFirstByteCheck();
  ASSERT_TRUE(reader.ReadBlock());
  EXPECT_TRUE(reader.InputExhausted());
}

TEST(RecordReaderTest, FirstByteMustBeADoubleQuote) {
  for (std::string_view input : {" \"a\"\n", "\xef\xbb\xbf\"a\"\n", "\n"}) {
    SCOPED_TRACE(input);
    ReadOutcome last;
    EXPECT_TRUE(ReadAll(input, 1 << 20, &last).empty());
    EXPECT_EQ(last, ReadOutcome::kNotMkcFile);
  }
  // Only the input's first byte is checked.
  EXPECT_EQ(ReadAll("\"a\"\nxyz\n", 1 << 20).size(), 2u);
}

TEST(RecordReaderTest, FailedReadIsReported) {
  BrokenSource source("\"");
  RecordReader reader(source);
  RecordFields fields;
  ASSERT_TRUE(reader.ReadBlock());
  EXPECT_EQ(reader.ReadRecord(fields), ReadOutcome::kReadFailed);
}

}  // namespace
}  // namespace rcpcnv
