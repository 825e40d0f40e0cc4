// Parse and write throughput of the JSON library against nlohmann::json on
//  (a) a 20 MB document shaped like a long pass protocol,
//  (b) a 1 MB array nested 100 000 deep (and shallower, to show that time grows linearly), and
//  (c) pass documents of 0.1 to 64 MB written as text (toString against dump()) and to a
//      stream, at sizes on both sides of glibc's largest pooled allocation (32 MB).
// Both libraries read from the same kind of std::istream over the same bytes.
#include <benchmark/benchmark.h>

#include <iomanip>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>

#include "avifile/json.h"
#include "avifile/json_parser.h"

namespace {

namespace E = Brindle::JSONElements;

// A read-only stream over a string, without copying it.
class MemoryBuf : public std::streambuf {
 public:
  explicit MemoryBuf(const std::string& s) {
    char* p = const_cast<char*>(s.data());
    setg(p, p, p + s.size());
  }
};

const std::string& protocolText() {
  static const std::string text = [] {
    Brindle::JSON events{E::Array()};
    std::string out;
    for (int i = 0; out.size() < 20'000'000; ++i) {
      Brindle::JSON e{E::Object()};
      e.set("event", "answer");
      e.set("time", E::Float(1765400000.0 + i * 3.25));
      e.set("question", E::Integer(i));
      e.set("file", "group07/video_" + std::to_string(i % 97) + "_crf28.mp4");
      e.set("expert", "Observer " + std::to_string(i % 13));
      e.set("value", E::Float((i % 101) / 100.0));
      e.set("block", E::Integer(i / 50));
      events.append(e);
      if (i % 10000 == 9999) out = events.toString(-1);
    }
    return out;
  }();
  return text;
}

std::string deepText(int depth) {
  std::string text;
  text.reserve(depth * 11 + 16);
  for (int i = 0; i < depth; ++i) text += "[0.123456,";
  text += "0";
  text.append(depth, ']');
  return text;
}

void setThroughput(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------- (a) protocol

Brindle::JSON parseVixo(const std::string& text) {
  MemoryBuf buf(text);
  std::istream in(&buf);
  return Brindle::JSONparser::parse(in);
}

nlohmann::json parseNlohmann(const std::string& text) {
  MemoryBuf buf(text);
  std::istream in(&buf);
  return nlohmann::json::parse(in);
}

// Parsing alone: the tree of the previous iteration is destroyed outside the timed part.
template <typename Value, Value (*Parse)(const std::string&)>
void BM_ProtocolParse(benchmark::State& state) {
  const std::string& text = protocolText();
  Value j;
  for (auto _ : state) {
    state.PauseTiming();
    j = Value();
    state.ResumeTiming();
    j = Parse(text);
    benchmark::DoNotOptimize(j);
  }
  setThroughput(state, text.size());
}

// Parsing and destroying the tree.
template <typename Value, Value (*Parse)(const std::string&)>
void BM_ProtocolParseAndFree(benchmark::State& state) {
  const std::string& text = protocolText();
  for (auto _ : state) {
    Value j = Parse(text);
    benchmark::DoNotOptimize(j);
  }
  setThroughput(state, text.size());
}

// nlohmann's fastest input, a contiguous string, for reference.
void BM_ProtocolParse_NlohmannFromString(benchmark::State& state) {
  const std::string& text = protocolText();
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  setThroughput(state, text.size());
}

void BM_ProtocolWrite_Vixo(benchmark::State& state) {
  const Brindle::JSON j = parseVixo(protocolText());
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    j.write(out, static_cast<int>(state.range(0)), 0);
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  setThroughput(state, bytes);
}

void BM_ProtocolWrite_Nlohmann(benchmark::State& state) {
  const nlohmann::json j = nlohmann::json::parse(protocolText());
  size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    if (state.range(0) == 0)
      out << j;
    else
      out << std::setw(2) << j;
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  setThroughput(state, bytes);
}

// ---------------------------------------------------------------- (b) deep nesting

template <typename Value, Value (*Parse)(const std::string&)>
void BM_DeepParse(benchmark::State& state) {
  const std::string text = deepText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Value j = Parse(text);
    benchmark::DoNotOptimize(j);
  }
  setThroughput(state, text.size());
  state.SetComplexityN(state.range(0));
}

// nlohmann's writer recurses once per level, so it is not run on the deep document.
void BM_DeepWrite_Vixo(benchmark::State& state) {
  const std::string text = deepText(static_cast<int>(state.range(0)));
  const Brindle::JSON j = parseVixo(text);
  for (auto _ : state) {
    std::ostringstream out;
    j.write(out, 0, 0);
    benchmark::DoNotOptimize(out);
  }
  setThroughput(state, text.size());
  state.SetComplexityN(state.range(0));
}

// ---------------------------------------------------------------- (c) documents of every size

// An archive-like document, {"protocol-file", "protocol": {"info", "protocol": [events]}}, whose
// compact text takes about `kilobytes` thousand bytes, in both libraries' trees.
struct SizedDocument {
  Brindle::JSON vixo;
  nlohmann::json nlohmann;
};

Brindle::JSON answerEvent(int i) {
  Brindle::JSON data{E::Object()};
  data.set("rank", E::Float((i % 101) / 100.0 + 0.003));
  data.set("expert", "Observer " + std::to_string(i % 13));
  Brindle::JSON inputs{E::Array()};
  inputs.append("group07/video_" + std::to_string(i % 97) + "_crf28.mp4");
  inputs.append("group07/video_" + std::to_string((i + 31) % 97) + "_crf34.mp4");
  data.set("inputs", inputs);
  data.set("is-training", i < 20);
  Brindle::JSON answers{E::Array()};
  answers.append(E::Integer(i % 7 - 3));
  answers.append(E::Integer(i % 5));
  data.set("answers", answers);
  data.set("reference", "ref_" + std::to_string(i % 11));
  Brindle::JSON event{E::Object()};
  event.set("time", "Tue Mar 14 09:" + std::to_string(10 + i % 50) + ":07 2017");
  event.set("type", "answer");
  event.set("data", data);
  return event;
}

// Documents are made once per size and kept, so that repetitions may interleave.
const SizedDocument& documentOfSize(int64_t kilobytes) {
  static std::map<int64_t, std::unique_ptr<SizedDocument>> made;
  std::unique_ptr<SizedDocument>& document = made[kilobytes];
  if (!document) {
    Brindle::JSON info{E::Object()};
    info.set("computer", "LAB-PC-07");
    info.set("expert", "Observer 1");
    info.set("pass-id", "0f6a2c1e-8d5b-4c1a-9e7f-2b3c4d5e6f70");
    info.set("vixo-ver", E::Integer(200));
    info.set("debug", false);
    Brindle::JSON events{E::Array()};
    const auto target = static_cast<size_t>(kilobytes) * 1000;
    size_t bytes = 200;
    for (int i = 0; bytes < target; ++i) {
      Brindle::JSON event = answerEvent(i);
      bytes += event.toString().size() + 1;
      events.append(event);
    }
    Brindle::JSON protocol{E::Object()};
    protocol.set("info", info);
    protocol.set("protocol", events);
    Brindle::JSON archive{E::Object()};
    archive.set("protocol-file", "Observer 1_LAB-PC-07_2017-03-14.json");
    archive.set("protocol", protocol);
    document = std::make_unique<SizedDocument>();
    document->nlohmann = nlohmann::json::parse(archive.toString());
    document->vixo = std::move(archive);
  }
  return *document;
}

// Times `write`, which returns the bytes it wrote.
template <typename Write>
void timeWrites(benchmark::State& state, Write write) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = write();
    benchmark::DoNotOptimize(bytes);
  }
  setThroughput(state, bytes);
}

// Arguments: the document's size in kB and the writer's levels (0 compact, -1 indented; the
// indented layout of nlohmann is dump(2)).
void BM_ToString_Vixo(benchmark::State& state) {
  const Brindle::JSON& j = documentOfSize(state.range(0)).vixo;
  const auto levels = static_cast<int>(state.range(1));
  timeWrites(state, [&] { return j.toString(levels).size(); });
}

void BM_ToString_Nlohmann(benchmark::State& state) {
  const nlohmann::json& j = documentOfSize(state.range(0)).nlohmann;
  const int indent = state.range(1) == 0 ? -1 : 2;
  timeWrites(state, [&] { return j.dump(indent).size(); });
}

// Into a string stream; the stream's text is not copied out.
void BM_StreamWrite_Vixo(benchmark::State& state) {
  const Brindle::JSON& j = documentOfSize(state.range(0)).vixo;
  const auto levels = static_cast<int>(state.range(1));
  timeWrites(state, [&] {
    std::ostringstream out;
    j.write(out, levels, 0);
    return static_cast<size_t>(out.tellp());
  });
}

void BM_StreamWrite_Nlohmann(benchmark::State& state) {
  const nlohmann::json& j = documentOfSize(state.range(0)).nlohmann;
  const int indent = state.range(1) == 0 ? 0 : 2;
  timeWrites(state, [&] {
    std::ostringstream out;
    if (indent > 0) out << std::setw(indent);
    out << j;
    return static_cast<size_t>(out.tellp());
  });
}

// Each size's cases side by side, so that a run reads as pairs.
void registerSizedWrites() {
  const int64_t kilobytes[] = {100, 400, 1000, 4000, 10000, 17500, 30000, 40000, 45000, 64000};
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
    int64_t levels;
  } cases[] = {{"BM_ToString_Vixo", BM_ToString_Vixo, 0},
               {"BM_ToString_Nlohmann", BM_ToString_Nlohmann, 0},
               {"BM_StreamWrite_Vixo", BM_StreamWrite_Vixo, 0},
               {"BM_StreamWrite_Nlohmann", BM_StreamWrite_Nlohmann, 0},
               {"BM_ToString_Vixo", BM_ToString_Vixo, -1},
               {"BM_ToString_Nlohmann", BM_ToString_Nlohmann, -1}};
  for (const int64_t size : kilobytes)
    for (const auto& c : cases)
      benchmark::RegisterBenchmark(c.name, c.run)
          ->Args({size, c.levels})
          ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ProtocolParse<Brindle::JSON, parseVixo>)
    ->Name("BM_ProtocolParse_Vixo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolParse<nlohmann::json, parseNlohmann>)
    ->Name("BM_ProtocolParse_Nlohmann")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolParse_NlohmannFromString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolParseAndFree<Brindle::JSON, parseVixo>)
    ->Name("BM_ProtocolParseAndFree_Vixo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolParseAndFree<nlohmann::json, parseNlohmann>)
    ->Name("BM_ProtocolParseAndFree_Nlohmann")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolWrite_Vixo)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtocolWrite_Nlohmann)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepParse<Brindle::JSON, parseVixo>)
    ->Name("BM_DeepParse_Vixo")
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_DeepParse<nlohmann::json, parseNlohmann>)
    ->Name("BM_DeepParse_Nlohmann")
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_DeepWrite_Vixo)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  registerSizedWrites();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
