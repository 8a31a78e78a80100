#include "driver/conversion.h"

#include <cstddef>
#include <memory>

#include "common/decimal_count.h"
#include "input/field_mapping.h"
#include "input/record_fields.h"
#include "input/record_reader.h"
#include "output/recipe_normaliser.h"
#include "output/recipe_writer.h"
#include "output/unit_codes.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

// Everything one run keeps, in fixed tables, most of it in the two quantity
// caches and the unit code table. It is allocated once, before the first
// record, so that it needs no room on the stack.
struct ConversionState {
  ConversionState(ByteSource& input, BufferedWriter& output,
                  BufferedWriter& progress)
      : reader(input), normaliser(unit_codes), writer(output, progress) {}

  UnitCodeTable unit_codes;
  RecipeStore store;
  RecordFields fields;
  RecordReader reader;
  FieldMapper mapper;
  RecipeNormaliser normaliser;
  RecipeWriter writer;
};

// The most that the conversion's tables may take together. With the run's
// buffers (driver/run.cc), the program, its libraries and its stack, a run
// must stay within 4 MiB of peak resident memory (bench/run checks it,
// whatever the input's size); a table or cache made larger is measured
// against that bound first, and this figure moved with the measurement.
constexpr std::size_t kConversionStateBudget = 704 * 1024;
static_assert(sizeof(ConversionState) <= kConversionStateBudget,
              "the conversion's tables outgrow the run's memory bound");

ConversionStatus WriterStatus(const BufferedWriter& output,
                              const BufferedWriter& progress) {
  if (!output.ok()) return ConversionStatus::kOutputFailed;
  if (!progress.ok()) return ConversionStatus::kProgressFailed;
  return ConversionStatus::kConverted;
}

}  // namespace

ConversionStatus ConvertCollection(ByteSource& input, BufferedWriter& output,
                                   BufferedWriter& progress,
                                   bool lower_case_titles,
                                   ChangeSink* changes) {
  const auto owned_state =
      std::make_unique<ConversionState>(input, output, progress);
  ConversionState& state = *owned_state;
  InitUnitCodes(state.unit_codes);
  // Only a run that lists its changes looks for them.
  std::unique_ptr<ChangeFinder> finder;
  if (changes != nullptr) {
    finder = std::make_unique<ChangeFinder>(state.unit_codes);
  }
  ClearRecipe(state.store);
  // The progress line's count, kept as digits, so that no line divides.
  DecimalCount record_number;

  state.reader.ArmFirstByteCheck();
  if (!state.reader.ReadBlock()) {
    return ConversionStatus::kInputFailed;
  }
  while (!state.reader.InputExhausted()) {
    ReadOutcome outcome = state.reader.ReadRecord(state.fields);
    if (outcome == ReadOutcome::kNoRecord) break;
    if (outcome == ReadOutcome::kReadFailed) {
      return ConversionStatus::kInputFailed;
    }
    if (outcome == ReadOutcome::kNotMkcFile) {
      for (std::string_view line : kNotMkcFileLines) progress.AppendLine(line);
      return progress.ok() ? ConversionStatus::kNotMkcFile
                           : ConversionStatus::kProgressFailed;
    }
    record_number.Increment();
    progress.Append(record_number.digits());
    progress.Append('-');
    MapTitle(state.fields, lower_case_titles, state.store);
    progress.AppendLine(state.store.title);
    state.mapper.MapRecordFields(state.fields, state.store);
    state.writer.NormaliseAndWriteRecipe(state.normaliser, state.store);
    if (changes != nullptr) {
      finder->FindChanges(state.fields, state.store,
                          record_number.digits().view(), *changes);
    }
    ClearRecipe(state.store);
    const ConversionStatus status = WriterStatus(output, progress);
    if (status != ConversionStatus::kConverted) return status;
  }
  return WriterStatus(output, progress);
}

ConversionEnd FinishConversion(ConversionStatus status, BufferedWriter& output,
                               BufferedWriter& progress,
                               ConversionFiles& files) {
  const bool progress_ok = progress.Flush();
  if (status == ConversionStatus::kInputFailed) {
    return ConversionEnd::kInputFailed;
  }
  if (status == ConversionStatus::kProgressFailed || !progress_ok) {
    return ConversionEnd::kProgressFailed;
  }
  if (!files.CloseInput()) return ConversionEnd::kInputCloseFailed;
  if (!output.Flush()) return ConversionEnd::kOutputFailed;
  if (!files.CloseOutput()) return ConversionEnd::kOutputCloseFailed;
  if (status == ConversionStatus::kNotMkcFile) {
    return ConversionEnd::kNotMkcFile;
  }
  if (!files.KeepOutput()) return ConversionEnd::kOutputNotKept;
  progress.AppendLine(kEndOfFileLine);
  if (!progress.Flush()) return ConversionEnd::kEndOfFileLost;
  return ConversionEnd::kConverted;
}

}  // namespace rcpcnv
