#include "results/result_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNever = -std::numeric_limits<double>::infinity();  // the log weight 0

using WonOver = std::vector<std::vector<std::pair<int, double>>>;

// The summed weight of i's wins over j (0 when i never beat j).
double winsOf(const WonOver& wonOver, size_t i, size_t j) {
  const auto& beaten = wonOver[i];
  const auto it = std::lower_bound(beaten.begin(), beaten.end(), static_cast<int>(j),
                                   [](const auto& entry, int file) { return entry.first < file; });
  return it != beaten.end() && it->first == static_cast<int>(j) ? it->second : 0.0;
}

// Newton's method stops when no log weight moves by this much any more; its cap only guards
// against arithmetic that stops improving before that.
constexpr double kTolerance = 1e-12;
constexpr int kMaxSteps = 100;

// x . y over n values, in four sums at once: the factorisation below spends its time here.
double dot(const double* x, const double* y, size_t n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += x[k] * y[k];
    s1 += x[k + 1] * y[k + 1];
    s2 += x[k + 2] * y[k + 2];
    s3 += x[k + 3] * y[k + 3];
  }
  for (; k < n; ++k) s0 += x[k] * y[k];
  return (s0 + s1) + (s2 + s3);
}

// Solves h x = g for the symmetric positive definite n x n matrix h (row by row), which it
// overwrites with its Cholesky factor; false when h is not positive definite.
bool choleskySolve(std::vector<double>& h, size_t n, const std::vector<double>& g,
                   std::vector<double>& x) {
  for (size_t j = 0; j < n; ++j) {
    const double* row = &h[j * n];
    const double d = h[j * n + j] - dot(row, row, j);
    if (!(d > 0)) return false;
    const double root = std::sqrt(d);
    h[j * n + j] = root;
    for (size_t i = j + 1; i < n; ++i)
      h[i * n + j] = (h[i * n + j] - dot(&h[i * n], row, j)) / root;
  }
  for (size_t i = 0; i < n; ++i) x[i] = (g[i] - dot(&h[i * n], x.data(), i)) / h[i * n + i];
  for (size_t i = n; i-- > 0;) {
    double v = x[i];
    for (size_t k = i + 1; k < n; ++k) v -= h[k * n + i] * x[k];
    x[i] = v / h[i * n + i];
  }
  return true;
}

// The comparisons of two files of a part, by their places in it (a < b): the summed weight of
// each one's wins over the other.
struct PartPair {
  size_t a, b;
  double aWon, bWon;
};

// The maximum-likelihood log weights of the m files of a part that beat each other round
// cycles, where the maximum exists: Newton's method on the log-likelihood, which is concave,
// with the step halved until the likelihood rises enough. The last file's log weight does not
// move. Returns the steps taken.
int fitPart(size_t m, const std::vector<PartPair>& pairs, std::vector<double>& theta) {
  theta.assign(m, 0.0);
  if (m < 2) return 0;
  std::vector<double> lost(m, 0.0), gained(m, 0.0);
  for (const PartPair& p : pairs) {
    gained[p.a] += p.aWon;
    lost[p.a] += p.bWon;
    gained[p.b] += p.bWon;
    lost[p.b] += p.aWon;
  }
  // Starting from the log odds of each file's wins (with half a win and half a loss more, so
  // that every start is finite) saves Newton a few of its early, damped steps.
  for (size_t a = 0; a < m; ++a) theta[a] = std::log((gained[a] + 0.5) / (lost[a] + 0.5));
  // The weights relative to the largest, so that none overflows.
  std::vector<double> e(m);
  auto relativeWeights = [&e](const std::vector<double>& t) {
    const double top = *std::max_element(t.begin(), t.end());
    for (size_t i = 0; i < t.size(); ++i) e[i] = std::exp(t[i] - top);
    return top;
  };
  auto logLikelihood = [&](const std::vector<double>& t) {
    const double top = relativeWeights(t);
    double l = 0;
    for (const PartPair& p : pairs) {
      const double both = e[p.a] + e[p.b];
      // Both weights too small for a double against the largest: no comparison of theirs
      // can be told apart by the likelihood any more, and the log would be -infinity.
      if (!(both > 0)) return -std::numeric_limits<double>::infinity();
      l += p.aWon * (t[p.a] - top) + p.bWon * (t[p.b] - top) - (p.aWon + p.bWon) * std::log(both);
    }
    return l;
  };
  const size_t n = m - 1;
  std::vector<double> h(n * n), gradient(m), step(m), trial(m);
  double current = logLikelihood(theta);
  int steps = 0;
  while (steps < kMaxSteps) {
    // The gradient of the log-likelihood and its negative Hessian, without the last file.
    relativeWeights(theta);
    std::fill(gradient.begin(), gradient.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
    for (const PartPair& p : pairs) {
      const double both = e[p.a] + e[p.b];
      const double aWins = both > 0 ? e[p.a] / both : 0.5;
      const double compared = p.aWon + p.bWon;
      gradient[p.a] += p.aWon - compared * aWins;
      gradient[p.b] += p.bWon - compared * (1 - aWins);
      const double v = compared * aWins * (1 - aWins);
      if (p.a < n) h[p.a * n + p.a] += v;
      if (p.b < n) {
        h[p.b * n + p.b] += v;
        h[p.a * n + p.b] -= v;
        h[p.b * n + p.a] -= v;
      }
    }
    if (!choleskySolve(h, n, gradient, step)) break;
    step[n] = 0;
    double slope = 0;
    double largest = 0;
    for (size_t i = 0; i < n; ++i) {
      slope += gradient[i] * step[i];
      largest = std::max(largest, std::fabs(step[i]));
    }
    ++steps;
    if (largest < kTolerance) {
      for (size_t i = 0; i < n; ++i) theta[i] += step[i];
      break;
    }
    double scale = 1;
    if (slope <= 1e-12 * (1 + std::fabs(current))) {
      // A rise the likelihood's own rounding would hide: this close to the top the whole
      // step is sound.
      for (size_t i = 0; i < n; ++i) theta[i] += step[i];
      current = logLikelihood(theta);
    } else {
      double next;
      for (;; scale /= 2) {
        if (scale < 1e-10) return steps;  // no rise left in the arithmetic: this is the top
        for (size_t i = 0; i < m; ++i) trial[i] = theta[i] + scale * step[i];
        next = logLikelihood(trial);
        if (next >= current + 1e-4 * scale * slope) break;
      }
      theta.swap(trial);
      current = next;
    }
    if (scale * largest < kTolerance) break;
  }
  return steps;
}

// The strongly connected parts of a set under "won against" (Tarjan's algorithm without
// recursion). A part comes out after every part its files beat, so the parts that beat the
// others come last. part[i] gets the number of the file's part.
std::vector<std::vector<size_t>> strongParts(const std::vector<size_t>& set, const WonOver& wonOver,
                                             std::vector<size_t>& part) {
  const size_t none = std::numeric_limits<size_t>::max();
  std::vector<std::vector<size_t>> parts;
  std::vector<size_t> order(part.size(), none), low(part.size(), 0);
  std::vector<bool> open(part.size(), false);
  std::vector<size_t> path;                         // files of parts not yet complete
  std::vector<std::pair<size_t, size_t>> visiting;  // file, next place in its wonOver
  size_t counter = 0;
  auto enter = [&](size_t v) {
    order[v] = low[v] = counter++;
    path.push_back(v);
    open[v] = true;
    visiting.emplace_back(v, 0);
  };
  for (const size_t start : set) {
    if (order[start] != none) continue;
    enter(start);
    while (!visiting.empty()) {
      const size_t v = visiting.back().first;
      const size_t k = visiting.back().second++;
      if (k < wonOver[v].size()) {
        if (!(wonOver[v][k].second > 0)) continue;  // a tie
        const auto u = static_cast<size_t>(wonOver[v][k].first);
        if (order[u] == none)
          enter(u);
        else if (open[u])
          low[v] = std::min(low[v], order[u]);
        continue;
      }
      visiting.pop_back();
      if (!visiting.empty()) {
        size_t& parentLow = low[visiting.back().first];
        parentLow = std::min(parentLow, low[v]);
      }
      if (low[v] != order[v]) continue;
      std::vector<size_t> files;
      size_t u;
      do {
        u = path.back();
        path.pop_back();
        open[u] = false;
        part[u] = parts.size();
        files.push_back(u);
      } while (u != v);
      std::sort(files.begin(), files.end());
      parts.push_back(std::move(files));
    }
  }
  return parts;
}

// The weights of one set of files compared with each other (in ascending order), summing to 1;
// returns the steps of Newton's method taken. part, place and logWeight are indexed by file.
int fitSet(const std::vector<size_t>& set, const WonOver& wonOver, const std::vector<double>& wins,
           std::vector<double>& w, std::vector<size_t>& part, std::vector<size_t>& place,
           std::vector<double>& logWeight) {
  double allWins = 0;
  for (size_t i : set) allWins += wins[i];
  if (!(allWins > 0)) {
    // Only comparisons that ended even (weight 0): nothing tells the files apart.
    for (size_t i : set) w[i] = 1.0 / static_cast<double>(set.size());
    return 0;
  }
  const std::vector<std::vector<size_t>> parts = strongParts(set, wonOver, part);
  // The wins over each part by files of other parts, with the part of the winner.
  std::vector<std::vector<std::pair<size_t, double>>> beatenBy(parts.size());
  for (size_t i : set) {
    logWeight[i] = kNever;
    for (const auto& [j, weight] : wonOver[i]) {
      const size_t beatenPart = part[static_cast<size_t>(j)];
      if (weight > 0 && part[i] != beatenPart) beatenBy[beatenPart].emplace_back(part[i], weight);
    }
  }
  std::vector<double> lowest(parts.size(), kNever);  // the lowest log weight of each part
  std::vector<double> fromPart(parts.size(), 0.0);
  std::vector<double> theta;
  std::vector<PartPair> pairs;
  double top = kNever;
  int steps = 0;
  for (size_t c = parts.size(); c-- > 0;) {  // every part after the parts that beat it
    const std::vector<size_t>& files = parts[c];
    const size_t m = files.size();
    if (m == 1 && !(wins[files[0]] > 0)) continue;  // never won: 0
    // Each pair of the part once: from its first file, or from the second when only that one
    // won.
    pairs.clear();
    size_t links = 0;
    for (size_t a = 0; a < m; ++a) {
      place[files[a]] = a;
      links += wonOver[files[a]].size();
    }
    pairs.reserve(links);
    for (size_t i : files)
      for (const auto& [file, weight] : wonOver[i]) {
        const auto j = static_cast<size_t>(file);
        if (!(weight > 0) || part[j] != c) continue;
        if (i < j)
          pairs.push_back({place[i], place[j], weight, winsOf(wonOver, j, i)});
        else if (!(winsOf(wonOver, j, i) > 0))
          pairs.push_back({place[j], place[i], 0.0, weight});
      }
    steps += fitPart(m, pairs, theta);
    // Weights of mean 1 within the part.
    double highest = *std::max_element(theta.begin(), theta.end());
    double sum = 0;
    for (double t : theta) sum += std::exp(t - highest);
    const double mean = highest + std::log(sum / static_cast<double>(m));
    for (double& t : theta) t -= mean;
    highest -= mean;
    // Below every part that beat it: its strongest file at odds of (x + 1) to 1 against the
    // weakest file of that part, x being the summed weight of those wins (the rule of
    // succession for comparisons that all went one way). A part nobody beat keeps its scale.
    double shift = 0;
    bool beaten = false;
    for (const auto& [q, weight] : beatenBy[c]) fromPart[q] += weight;
    for (const auto& [q, weight] : beatenBy[c]) {
      if (fromPart[q] == 0) continue;  // taken already
      const double below = lowest[q] - std::log1p(fromPart[q]) - highest;
      shift = beaten ? std::min(shift, below) : below;
      beaten = true;
      fromPart[q] = 0;
    }
    lowest[c] = -kNever;
    for (size_t a = 0; a < m; ++a) {
      logWeight[files[a]] = theta[a] + shift;
      lowest[c] = std::min(lowest[c], logWeight[files[a]]);
      top = std::max(top, logWeight[files[a]]);
    }
  }
  double sum = 0;
  for (size_t i : set) sum += std::exp(logWeight[i] - top);
  for (size_t i : set) w[i] = std::exp(logWeight[i] - top) / sum;
  return steps;
}

}  // namespace

void ResultStatistics::ConfInterval95Calculator::add(int file, float value) {
  if (file < 0) return;
  const auto index = static_cast<size_t>(file);
  if (index >= count.size()) {
    count.resize(index + 1, 0);
    sum.resize(index + 1, 0.0);
    sumOfSquares.resize(index + 1, 0.0);
  }
  sum[index] += static_cast<double>(value);
  sumOfSquares[index] += static_cast<double>(value * value);
  count[index] += 1;
}

double ResultStatistics::ConfIntervalDisplayer::value(int file) const {
  const auto& c = *calculator_;
  const bool known = file >= 0 && static_cast<size_t>(file) < c.count.size();
  const int32_t n = known ? c.count[static_cast<size_t>(file)] : 0;
  if (n <= 0 || (kind_ != Mean && n <= 1)) return kNaN;
  const auto index = static_cast<size_t>(file);
  const double m = c.sum[index] / n;
  if (kind_ == Mean) return m;
  // Squares summed in single precision can fall just below n m^2 when every value is the same;
  // the spread is then 0, not the root of a negative number.
  const double s = std::sqrt(std::max(0.0, (c.sumOfSquares[index] - n * m * m) / (n - 1)));
  switch (kind_) {
    case Upper95:
      return m + 1.96 * s / std::sqrt(static_cast<double>(n));
    case Lower95:
      return m - 1.96 * s / std::sqrt(static_cast<double>(n));
    case StdDev:
      return s;
    default:
      return kNaN;
  }
}

const ResultStatistics::AverageDisplayer::Header& ResultStatistics::ConfIntervalDisplayer::header()
    const {
  static const Header rows[] = {{L"[avg]", L"mean"},
                                {L"[conf. int.]", L"95% upper"},
                                {L"[conf. int.]", L"95% lower"},
                                {L"[conf. int.]", L"std dev"}};
  static const Header none;
  return kind_ >= 0 && kind_ < 4 ? rows[kind_] : none;
}

bool ResultStatistics::ConfIntervalDisplayer::valid() const { return !calculator_->count.empty(); }

double ResultStatistics::BradleyTerryCalculator::addComparison(int winner, int loser,
                                                               double weight) {
  if (winner < 0 || loser < 0 || !(weight >= 0) || std::isinf(weight)) return kNaN;
  maxIndex = std::max({maxIndex, winner, loser});
  const double total = totals[{winner, loser}] + weight;
  totals[{winner, loser}] = total;
  totals[{loser, winner}] = total;
  totals[{winner, winner}] += weight;
  wins.resize(static_cast<size_t>(maxIndex) + 1, 0.0);
  wonOver.resize(static_cast<size_t>(maxIndex) + 1);
  if (winner != loser) {
    wins[static_cast<size_t>(winner)] += weight;
    auto& beaten = wonOver[static_cast<size_t>(winner)];
    const auto it =
        std::lower_bound(beaten.begin(), beaten.end(), loser,
                         [](const auto& entry, int file) { return entry.first < file; });
    if (it != beaten.end() && it->first == loser)
      it->second += weight;
    else
      beaten.insert(it, {loser, weight});
  }
  return total;
}

void ResultStatistics::BradleyTerryCalculator::fit() {
  const auto size = static_cast<size_t>(maxIndex + 1);
  w.assign(size, 0.0);
  wins.resize(size, 0.0);
  wonOver.resize(size);
  rounds = 0;
  // The sets: files linked by comparisons (a tie is a win of weight 0), joined as found.
  std::vector<size_t> root(size);
  std::vector<bool> compared(size, false);
  for (size_t i = 0; i < size; ++i) root[i] = i;
  auto rootOf = [&root](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (size_t i = 0; i < size; ++i)
    for (const auto& [file, weight] : wonOver[i]) {
      const auto j = static_cast<size_t>(file);
      compared[i] = compared[j] = true;
      root[rootOf(i)] = rootOf(j);
    }
  const size_t none = std::numeric_limits<size_t>::max();
  std::vector<size_t> setOf(size, none);
  std::vector<std::vector<size_t>> sets;
  for (size_t i = 0; i < size; ++i) {
    if (!compared[i]) {
      // Never compared with another file (a group not reached yet): no weight, an empty cell,
      // where 0 would read as a file that lost every comparison.
      w[i] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    size_t& set = setOf[rootOf(i)];
    if (set == none) {
      set = sets.size();
      sets.emplace_back();
    }
    sets[set].push_back(i);
  }
  std::vector<size_t> part(size, 0), place(size, 0);
  std::vector<double> logWeight(size, kNever);
  for (const std::vector<size_t>& set : sets)
    rounds += fitSet(set, wonOver, wins, w, part, place, logWeight);
}

double ResultStatistics::BradleyTerryCalculator::value(int file) const {
  return file >= 0 && static_cast<size_t>(file) < w.size() ? w[static_cast<size_t>(file)] : 0.0;
}

const ResultStatistics::AverageDisplayer::Header& ResultStatistics::BradleyTerryCalculator::header()
    const {
  static const Header row{L"[Bradley-Terry]", L"weight"};
  return row;
}

PairComparison comparisonOfPairAnswer(int file1, int file2, float value) {
  const double weight = std::fabs(static_cast<double>(value));
  return value > 0 ? PairComparison{file2, file1, weight} : PairComparison{file1, file2, weight};
}
