// Speed of reading quantity texts and of writing the quantity column, one
// benchmark per kind of input so each figure is the time of one call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "common/real40.h"
#include "quantity/quantity_formatter.h"
#include "quantity/quantity_parser.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kTexts[] = {
    "1 ", "1/2 ", "1-1/2 ", "  12  ", ".5", "0.285", "123456", "1/0",
};

void BM_ParseQuantity(benchmark::State& state) {
  std::string_view text = kTexts[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(text));
  for (auto _ : state) {
    bool error = false;
    Quantity q = ParseQuantity(text, &error);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_ParseQuantity)->DenseRange(0, std::size(kTexts) - 1);

struct Sample {
  const char* label;
  std::uint64_t num, den;
};

constexpr Sample kQuantities[] = {
    {"1", 1, 1},
    {"1/3", 1, 3},
    {"0.2", 2, 10},
    {"1.4", 14, 10},
    {"999.93", 99993, 100},
    {"123456.78", 12345678, 100},
    {"0.01 (out)", 1, 100},
};

void BM_FormatQuantity(benchmark::State& state) {
  const Sample& sample = kQuantities[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(sample.label);
  Quantity q = Quantity::FromRatio(sample.num, sample.den);
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    QuantityText text = FormatQuantity(q);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatQuantity)->DenseRange(0, std::size(kQuantities) - 1);

}  // namespace
}  // namespace rcpcnv
