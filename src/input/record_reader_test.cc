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

TEST(RecordReaderTest, SplitsLinesIntoQuotedFields) {
  struct Case {
    const char* name;
    std::string line;
    FieldList fields;
  } cases[] = {
      {"quoted fields",
       "\"Soup\",\"Main\",\"\",\"\"\r\n",
       {{1, "Soup"}, {2, "Main"}}},
      {"commas outside quotes add no field",
       "\"a\",,,\"b\"\n",
       {{1, "a"}, {2, "b"}}},
      {"doubled quote opens the next field",
       "\"say \"\"hi\"\"\"\n",
       {{1, "say "}, {2, "hi"}}},
      {"unquoted value joins the field before",
       "\"a\",12,\"b\"\n",
       {{1, "a12"}, {2, "b"}}},
      {"blank after closing quote joins that field",
       "\"a\" ,\"b\"\n",
       {{1, "a "}, {2, "b"}}},
      {"comma inside quotes is kept, CR dropped",
       "\"a,\rb\"\r\n",
       {{1, "a,b"}}},
      {"bytes before the first quote are dropped", "xy\"a\"\n", {{1, "a"}}},
      {"control and high bytes are ordinary",
       "\"\t\x1a\xe9\"\n",
       {{1, "\t\x1a\xe9"}}},
      {"only CR LF gives an empty record", "\r\n", {}},
      {"field keeps its first 50 characters",
       "\"" + std::string(60, 'x') + "\"\n",
       {{1, std::string(50, 'x')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A leading record satisfies the first-byte check for every case.
    std::vector<FieldList> records = ReadAll("\"first\"\n" + c.line, 1 << 20);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], c.fields);
  }
}

TEST(RecordReaderTest, BytesOfFieldsBeyondTheFiftiethAreDropped) {
  std::string line;
  for (int n = 1; n <= 52; ++n) line += "\"f" + std::to_string(n) + "\",";
  std::vector<FieldList> records = ReadAll(line + "\n", 1 << 20);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].size(), 50u);
  EXPECT_EQ(records[0].back(), (std::pair<int, std::string>{50, "f50"}));
}

TEST(RecordReaderTest, LfInsideQuotesEndsTheRecordAndTheNextStartsAfresh) {
  std::vector<FieldList> records = ReadAll("\"a\nb\",\"c\"\n\"d\"\n", 1 << 20);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (FieldList{{1, "a"}}));
  // The open quote did not carry over: b comes before the line's first quote
  // and is dropped, and the quotes after it pair up afresh.
  EXPECT_EQ(records[1], (FieldList{{1, ",c"}}));
  EXPECT_EQ(records[2], (FieldList{{1, "d"}}));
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

// Fields are read as views of the block until the block is read anew; the
// fields of a line that goes on in the next block must keep their text.
TEST(RecordReaderTest, ALineCutByTheBlockEndKeepsEveryField) {
  // Empty fields, a blank after a closing quote (it belongs to the field
  // closed), a field cut to its capacity, text after a closing quote and a
  // CR: the block may end at any of them.
  const std::string line = "\"Soup\",\"\",\"\", \" Stew\",\"" +
                           std::string(60, 'x') + "\",\"ab\"cd,\"a\"\r\n";
  const FieldList expected = {{1, "Soup"},  {3, " "},
                              {4, " Stew"}, {5, std::string(50, 'x')},
                              {6, "abcd"},  {7, "a"}};
  for (std::size_t at = 0; at <= line.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "block ends " << at << " bytes in");
    // The first line fills the first block up to `at` bytes into the second.
    const std::string first =
        "\"" + std::string(kBlockSize - at - 3, 'p') + "\"\n";
    const std::vector<FieldList> records =
        ReadAll(first + line + "\"next\"\n", kBlockSize);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], expected);
    EXPECT_EQ(records[2], (FieldList{{1, "next"}}));
  }
}

// A block shorter than the one before keeps that one's bytes behind its
// own; they must not be read as part of the line. Here the last block holds
// de" and the bytes after it are the ," of the block before.
TEST(RecordReaderTest, BytesLeftBehindTheLastBlockAreNotRead) {
  const std::string input = "\"a\"\n\"bc\",\"de\"";
  ASSERT_EQ(input.substr(8, 2), ",\"");
  EXPECT_EQ(ReadAll(input, 5),
            (std::vector<FieldList>{{{1, "a"}}, {{1, "bc"}, {2, "de"}}}));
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
