// The Bradley-Terry fit of the results dialog, which runs on the GUI thread at every refresh:
// sets of 20, 100 and 200 files, each pair compared once on the seven-step scale,
//  (0) with one file that won every comparison (the likelihood of the whole set has no
//      maximum), and
//  (1) in two halves, the upper winning every comparison with the lower but one (a maximum that
//      lies far out, where a plain iteration creeps), and
//  (2) each file winning against every file after it (a part of its own for each file).
// The counter "rounds" is the fit's own count of steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "results/result_statistics.h"

namespace {

using BradleyTerry = ResultStatistics::BradleyTerryCalculator;

BradleyTerry comparedSet(int files, int shape) {
  std::mt19937 random(files * 31 + shape);
  std::normal_distribution<double> strength(0, 1);
  std::vector<double> s;
  for (int i = 0; i < files; ++i) s.push_back(strength(random));
  BradleyTerry bt;
  for (int i = 0; i < files; ++i) {
    for (int j = i + 1; j < files; ++j) {
      // A mark of -3..3 that leans towards the stronger file, as an observer's would.
      const double odds = 1 / (1 + std::exp(s[j] - s[i]));
      int mark = 0;
      for (int k = 0; k < 3; ++k) mark += std::bernoulli_distribution(odds)(random) ? -1 : 1;
      if (shape == 0 && i == 0) mark = -std::max(1, std::abs(mark));
      if (shape == 1 && (i < files / 2) != (j < files / 2))
        mark = (i == 0 && j == files - 1) ? 1 : -std::max(1, std::abs(mark));
      if (shape == 2) mark = -std::max(1, std::abs(mark));
      const PairComparison c = comparisonOfPairAnswer(i, j, static_cast<float>(mark) / 3);
      bt.addComparison(c.winner, c.loser, c.weight);
    }
  }
  return bt;
}

void BM_BradleyTerryFit(benchmark::State& state) {
  BradleyTerry bt = comparedSet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    bt.fit();
    benchmark::DoNotOptimize(bt.w.data());
  }
  state.counters["rounds"] = bt.rounds;
}

BENCHMARK(BM_BradleyTerryFit)
    ->ArgsProduct({{20, 100, 200}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
