// The store of a pass over a real folder: state files written, numbered and replaced, the pass
// end with its three files, their bytes, debug passes, names in local time, write failures and
// passes resumed from their state files.
#include "results/result_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "results/archive_import.h"
#include "src/results/pass_fixture.h"
#include "support/file_size_limit.h"
#include "support/json_text.h"
#include "support/read_only_folder.h"

namespace {

using Brindle::JSON;
using namespace vixo_test;
namespace fs = std::filesystem;

// Tests the result store of a pass against a real temporary folder. Each test builds a PassFolder
// and a pass, drives it through questions, and calls saveState, deleteState or finishPass. It then
// compares the folder's file names and exact bytes with text built from the helpers below. A fixed
// id, start, event time and time zone make those bytes reproducible. Failure tests make a folder
// unwritable or cap file size, then check failedFile, failure, and that the state is still offered
// by readPassHeaders and resumePass. Resume tests stop a pass at each question and compare the
// resumed results with one uninterrupted run.
constexpr char kId[] = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr long long kStart = 14887038870000000LL;  // 2017-03-05 08:51:27 UTC
// A POSIX TZ rule with summer time; at the start above it is one hour ahead of UTC, so 08:51:27
// UTC shows as 09:51:27 local.
constexpr char kCet[] = "CET-1CEST,M3.5.0,M10.5.0/3";
// Three seconds after the start in that zone; pinTimes writes it into every event, so expected
// protocols can hold it literally.
constexpr char kEventTime[] = "Sun Mar 05 09:51:30 2017";

// Sets the time zone for one test and puts the old one back.
class ZoneGuard {
 public:
  // Keeps TZ only if it was set; tzset makes the new zone take effect for the local-time names the
  // store builds.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // A zone that was unset before is unset again rather than left holding the test's value.
  ~ZoneGuard() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set when the guard was made.
  std::optional<std::string> old_;
};

// The text with {C} replaced by this computer's name and {E} by its escaped form.
std::string here(std::string text) {
  // The escaped form is the one that appears in state file names such as "state-debug@{E}@2@".
  const std::string computer = toUtf8(getComputerName());
  const std::string escaped = toUtf8(escapeForFileName(getComputerName()));
  // Each search starts again from the beginning, so every placeholder is replaced, not only the
  // first.
  for (size_t at; (at = text.find("{C}")) != std::string::npos;) text.replace(at, 3, computer);
  for (size_t at; (at = text.find("{E}")) != std::string::npos;) text.replace(at, 3, escaped);
  return text;
}

// The protocol's events carry the clock's time; tests pin them.
void pinTimes(VIXOplay& play) {
  // Must be called again after each step that adds events, as LabPass does, or new events keep the
  // clock's time and the byte comparisons fail.
  for (JSON& event : play.protocol.mutableElements()) event.set("time", kEventTime);
}

// The compact task text the store writes for smallTask("DSIS", 3): three files in group 1, with
// reference index 0. The state and archive checks below expect exactly this key order.
const std::string kTask =
    R"({"generator" : "Orlo VIXO","generator-version-maj" : 2,"generator-version-min" : 1,)"
    R"("generator-version-rev" : 12218,"generator-version-extra" : "BETA",)"
    R"("file-format-version" : 100,"generator-url" : "http://vixo.orlo.example/",)"
    R"("task-name" : "Lab task","files" : [{"id" : "f0","path" : "/v/f0","group" : 1},)"
    R"({"id" : "f1","path" : "/v/f1","group" : 1},{"id" : "f2","path" : "/v/f2","group" : 1}],)"
    R"("properties" : {"method" : "DSIS","relativePaths" : false,"shuffleSources" : false,)"
    R"("trainingQuestions" : 0},"references" : [0]})";

// Header of state and result files. The progress is inserted as text because its digits are
// compared exactly, e.g. "0.0000000000000000" before the first answer and "0.50000000000000000"
// after one of two. The body object follows it with no separator.
std::string header(const std::string& progress) {
  return here(R"({"computer" : "{C}","expert" : "Ann","host" : "","port" : 0,)"
              R"("network" : false,"progress" : )") +
         progress + R"(,"start" : 14887038870000000,"id" : ")" + kId + R"(","VIXOver" : 200})";
}

// Every protocol starts with this event, written when the pass is made.
const std::string kBegin =
    std::string(R"({"time" : ")") + kEventTime + R"(","type" : "begin","data" : {}})";

std::string answerEvent(int file, const std::string& rank, int mark) {
  return std::string(R"({"time" : ")") + kEventTime + R"(","type" : "answer","data" : {"rank" : )" +
         rank + R"(,"expert" : "Ann","inputs" : ["f)" + std::to_string(file) +
         R"("],"is-training" : false,"answers" : [)" + std::to_string(mark) +
         R"(],"reference" : "f0"}})";
}

// One single result keyed by observer Ann, id "1" and the file, with its value as text.
std::string resultEntry(int file, const std::string& value) {
  return R"({"key" : {"expert" : "Ann","id" : "1","file" : "f)" + std::to_string(file) +
         R"("},"value" : )" + value + "}";
}

// A DSIS pass of three files (two questions) with the fixed id and start.
struct LabPass : FolderPass {
  // fix sets the id and start before anything is saved, so names and headers match kId and kStart;
  // pinTimes then rewrites the begin event already in the protocol.
  explicit LabPass(const PassFolder& folder, bool debug = false)
      : FolderPass(smallTask("DSIS", 3), folder.taskPath, debug) {
    fix(kId, kStart);
    pinTimes(*play);
  }
  // Moves on by one question and pins the times of the events this adds.
  void answer() {
    play->nextQuestion();
    pinTimes(*play);
  }
  // Saves a state before each question, so the two-question lab pass ends with state number 2. A
  // failed save returns from runToEnd early and fails the test.
  void runToEnd() {
    while (!play->isFinished()) {
      ASSERT_TRUE(store.saveState());
      answer();
    }
  }
};

// ---------------------------------------------------------------- state files

TEST(StateFiles, NumberedWrittenWholeAndTheOlderDeleted) {
  ZoneGuard zone(kCet);
  PassFolder folder;
  LabPass pass(folder);
  // Making the pass creates the states folder but writes no state into it.
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{});

  // The first save takes number 1 and sets hasState.
  ASSERT_TRUE(pass.store.saveState());
  EXPECT_EQ(pass.store.stateNumber, 1);
  EXPECT_TRUE(pass.store.hasState);
  const std::string first = folder.states() + "/" + statePrefix() + "1@";
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "1@"});
  // A state file is the header, the compact body and the "end" mark, with nothing between them.
  // Before the first question the progress is 0 and both training flags are still true.
  EXPECT_EQ(readBytes(first),
            header("0.0000000000000000") + R"({"task" : )" + kTask +
                R"(,"play" : {"currentPosInBlock" : 0,"currentQuestion" : 0,)"
                R"("currentFilesBlock" : [],"currentBlockId" : 0,"nextBlockTraining" : true,)"
                R"("currentBlockTraining" : true,"protocol" : [)" +
                kBegin +
                R"(]},"results" : {"results" : [],"bradley-terry-results" : []},)"
                R"("player" : {}})"
                R"("end")");

  // After one of two answers, the progress is 0.5 and f1 has rank 0.25 with mark 2, both in the
  // protocol and in the results.
  pass.answer();
  ASSERT_TRUE(pass.store.saveState());
  EXPECT_EQ(pass.store.stateNumber, 2);
  // Writing number 2 removed number 1, so only the newest state is ever on disk.
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "2@"});
  EXPECT_EQ(readBytes(folder.states() + "/" + statePrefix() + "2@"),
            header("0.50000000000000000") + R"({"task" : )" + kTask +
                R"(,"play" : {"currentPosInBlock" : 1,"currentQuestion" : 1,)"
                R"("currentFilesBlock" : [1,2],"currentBlockId" : 1,"nextBlockTraining" : false,)"
                R"("currentBlockTraining" : false,"protocol" : [)" +
                kBegin + "," + answerEvent(1, "0.25000000000000000", 2) +
                R"(]},"results" : {"results" : [)" + resultEntry(1, "0.25000000000000000") +
                R"(],"bradley-terry-results" : []},"player" : {}}"end")");

  // Each save takes a new number even with no new answer, and removes the previous file: three
  // more saves leave only 5.
  for (int n = 3; n <= 5; ++n) ASSERT_TRUE(pass.store.saveState());
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "5@"});
}

TEST(StateFiles, NewPassClearsThisComputersFilesOfItsKindOnly) {
  PassFolder folder;
  // Files that belong to other computers, to the debug kind or to no pass at all, and which a new
  // normal pass must leave alone.
  const std::vector<std::string> others = {
      "state@other%20pc@3@",                 // another computer's pass
      "state-debug@" + here("{E}") + "@2@",  // this computer's debug pass
      "result@abc@",
      "notes.txt",
  };
  for (const std::string& name : others) folder.folder.makeFile("task.vixo.states/" + name);
  // Stale normal states of this computer; any number is cleared, not only the highest.
  folder.folder.makeFile("task.vixo.states/" + statePrefix() + "4@");
  folder.folder.makeFile("task.vixo.states/" + statePrefix() + "9@");

  // Making a normal pass deletes only the two stale states, and creates the protocol and archive
  // folders.
  LabPass pass(folder);
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>(others.begin(), others.end()));
  EXPECT_TRUE(fs::is_directory(folder.protocols()));
  EXPECT_TRUE(fs::is_directory(folder.archives()));

  // A debug pass clears the debug files and leaves the normal ones.
  folder.folder.makeFile("task.vixo.states/" + statePrefix() + "4@");
  LabPass debug(folder, true);
  EXPECT_TRUE(fs::exists(folder.states() + "/" + statePrefix() + "4@"));
  EXPECT_FALSE(fs::exists(folder.states() + "/state-debug@" + here("{E}") + "@2@"));
  ASSERT_TRUE(debug.store.saveState());
  // A debug pass numbers its own states from 1 under the debug prefix.
  EXPECT_TRUE(fs::exists(folder.states() + "/" + statePrefix(true) + "1@"));
}

TEST(StateFiles, DeleteStateRemovesTheCurrentFile) {
  PassFolder folder;
  LabPass pass(folder);
  // With nothing saved there is nothing to delete, and that counts as success.
  EXPECT_TRUE(pass.store.deleteState());  // nothing saved yet
  ASSERT_TRUE(pass.store.saveState());
  ASSERT_TRUE(pass.store.saveState());
  // Only the current file, number 2, is deleted; number 1 was already removed by the second save.
  EXPECT_TRUE(pass.store.deleteState());
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{});
  // A second delete finds no file and fails; the number is kept, not reset.
  EXPECT_FALSE(pass.store.deleteState());  // already gone
  EXPECT_EQ(pass.store.stateNumber, 2);
}

TEST(StateFiles, TaskNeverSavedWritesNothing) {
  PassFolder folder;
  // An empty task path stands for a task never saved, so the pass has no folder to write into.
  FolderPass pass(smallTask("DSIS", 3), L"");
  EXPECT_FALSE(pass.store.saveState());
  EXPECT_FALSE(pass.store.finishPass());
  EXPECT_EQ(pass.store.stateNumber, 0);
  EXPECT_FALSE(pass.store.hasState);
  // Not even the pass folders are made in the task's folder.
  EXPECT_EQ(namesIn(folder.folder.path()), std::set<std::string>{});
}

// A pass begun in a read-only task folder has no pass folders: once the operator has made the
// folder writable, the next save makes them and writes the state.
TEST(StateFiles, FoldersMissingAtTheStartAreMadeByTheNextSave) {
  PassFolder folder;
  std::unique_ptr<LabPass> pass;
  {
    // The folder stays read-only until makeWritable, or until this scope ends.
    ReadOnlyFolder readOnly(folder.folder.path());
    pass = std::make_unique<LabPass>(folder);
    EXPECT_FALSE(fs::exists(folder.states()));
    // A failed save takes no number, so the first successful save is still 1.
    EXPECT_FALSE(pass->store.saveState());
    EXPECT_EQ(pass->store.stateNumber, 0);
    readOnly.makeWritable();
    // The save makes the missing folders before writing the state.
    ASSERT_TRUE(pass->store.saveState());
  }
  EXPECT_EQ(pass->store.stateNumber, 1);
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "1@"});
  // Numbering goes on from 1, and finishPass finds the protocol folder that the save made.
  pass->runToEnd();
  EXPECT_TRUE(pass->store.finishPass());
  EXPECT_EQ(namesIn(folder.protocols()).size(), 1u);
}

// ---------------------------------------------------------------- names

TEST(PassNames, ComputerObserverAndLocalStartTime) {
  struct Row {
    const char* zone;
    long long start;
    std::wstring expert;
    std::wstring time;
  };
  // Starts are 100-nanosecond ticks since 1970: 1489481587 seconds is 14894815870000000 ticks.
  // Names show the local start time as date, "T", then HHMMSS with no separators.
  const Row rows[] = {
      // 2017-03-14 08:53:07 UTC
      {kCet, 14894815870000000LL, L"Ann Lee", L"2017-03-14T095307"},
      {"EST5EDT,M3.2.0,M11.1.0", 14894815870000000LL, L"Ann Lee (2)", L"2017-03-14T045307"},
      // 2016-12-31 23:59:59 UTC: the date turns with the zone
      {"UTC0", 14832287990000000LL, L"Bob", L"2016-12-31T235959"},
      {"JST-9", 14832287990000000LL, L"Bob", L"2017-01-01T085959"},
      {"JST-9", 14832287990000001LL, L"Bob", L"2017-01-01T085959"},  // ticks cut to seconds
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.zone);
    ZoneGuard zone(row.zone);
    PassFolder folder;
    FolderPass pass(smallTask("DSIS", 3), folder.taskPath, false, row.expert);
    pass.fix(kId, row.start);
    // Computer and observer are each sanitized; the time part is added as it is.
    const std::wstring name =
        sanitizeName(getComputerName()) + L"-" + sanitizeName(row.expert) + L"-" + row.time;
    EXPECT_EQ(pass.store.passName(), name);
    EXPECT_EQ(pass.store.protocolPath(), fromUtf8(folder.protocols()) + L"/" + name + L".json");
    EXPECT_EQ(pass.store.archivePath(), fromUtf8(folder.archives()) + L"/" + name + L".vixores");
  }
}

// Observer names of any length and characters: the pass's files get names the file system
// takes, the name's part cut at whole characters, and the name stays whole inside the files.
TEST(PassNames, AnyObserverNameGivesFileNamesTheFileSystemTakes) {
  // Repeats part n times.
  auto times = [](const std::wstring& part, int n) {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += part;
    return text;
  };
  // Names of one to four UTF-8 bytes per character, characters file names refuse, control
  // characters and the empty name.
  const std::wstring names[] = {
      times(L"a", 320),
      times(L"\u00e9", 320),      // two bytes each
      times(L"\u8a9e", 320),      // three
      times(L"\U0001d49c", 320),  // four: a letter outside the basic plane
      times(L"Ann Lee (2) \u00e9\u8a9e ", 40),
      times(L"../\\:*?\"<>|", 40),  // nothing of it in a file name
      L"Ann\tLee\n\u00e9",
      L"",
  };
  const std::wstring computer = sanitizeName(getComputerName());
  for (const std::wstring& name : names) {
    SCOPED_TRACE(toUtf8(name).substr(0, 40));
    PassFolder folder;
    FolderPass pass(smallTask("DSIS", 3), folder.taskPath, false, name);
    pass.run();
    ASSERT_TRUE(pass.store.finishPass());

    const std::wstring passName = pass.store.passName();
    // The limit is counted in UTF-8 bytes, not in characters.
    EXPECT_LE(toUtf8(passName).size(), kMaxPassNameBytes);
    const std::wstring observer = sanitizeName(name);
    // The name is computer, "-", observer, "-" and a 17-character time such as
    // "2017-03-14T095307". So the observer's part is the size minus the computer minus 19
    // characters.
    const std::wstring part =
        passName.substr(computer.size() + 1, passName.size() - computer.size() - 19);
    // The part is a prefix of the sanitized observer, so it is cut only at its end.
    EXPECT_EQ(observer.substr(0, part.size()), part);
    if (part.size() < observer.size())  // as much of it as fits
      EXPECT_GT(toUtf8(passName + observer[part.size()]).size(), kMaxPassNameBytes);
    const std::set<std::string> files = {toUtf8(passName) + ".json"};
    EXPECT_EQ(namesIn(folder.protocols()), files);
    EXPECT_EQ(namesIn(folder.archives()), std::set<std::string>{toUtf8(passName) + ".vixores"});

    // Inside the protocol, scanResults and the result file, the observer's name is the original
    // one, neither sanitized nor cut.
    const JSON protocol = parseText(readBytes(toUtf8(pass.store.protocolPath())));
    EXPECT_EQ(protocol.find("info")->find("expert")->getWString(), name);
    const std::vector<PassHeader> passes = scanResults(folder.taskPath);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].expert, name);
    const TestResults results = readResultFile(folder.taskPath, passes[0].id);
    ASSERT_FALSE(results.singles.empty());
    for (const auto& [key, value] : results.singles) EXPECT_EQ(key.expert, name);
    expectPassEndAgrees(folder, *pass.play);
  }
}

// ---------------------------------------------------------------- pass end

TEST(PassEnd, WritesProtocolResultAndArchiveThenDeletesTheStateFiles) {
  ZoneGuard zone(kCet);
  PassFolder folder;
  // Another computer's state and this computer's debug state must outlive the end of a normal
  // pass.
  folder.folder.makeFile("task.vixo.states/state@other@1@", "kept");
  folder.folder.makeFile("task.vixo.states/state-debug@" + here("{E}") + "@1@", "kept");
  LabPass pass(folder);
  pass.runToEnd();
  ASSERT_TRUE(pass.store.finishPass());

  const std::string passName = toUtf8(pass.store.passName());
  // The start of 08:51:27 UTC reads 09:51:27 in CET.
  EXPECT_EQ(passName, toUtf8(sanitizeName(getComputerName())) + "-Ann-2017-03-05T095127");
  EXPECT_EQ(namesIn(folder.protocols()), std::set<std::string>{passName + ".json"});
  EXPECT_EQ(namesIn(folder.archives()), std::set<std::string>{passName + ".vixores"});
  // The result file result@<id>@ is written into the states folder; only this pass's own state is
  // gone.
  EXPECT_EQ(namesIn(folder.states()),
            (std::set<std::string>{"state@other@1@", "state-debug@" + here("{E}") + "@1@",
                                   std::string("result@") + kId + "@"}));

  // The protocol is indented JSON. It opens with info, whose start-time is local time in the same
  // format as the event times.
  const std::string info = here(
      "{\n"
      "  \"info\" : {\n"
      "    \"computer\" : \"{C}\",\n"
      "    \"expert\" : \"Ann\",\n"
      "    \"pass-id\" : \"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
      "    \"start-time\" : \"Sun Mar 05 09:51:27 2017\",\n"
      "    \"vixo-ver\" : 200,\n"
      "    \"debug\" : false\n"
      "  },\n");
  const std::string event =
      "    {\n"
      "      \"time\" : \"Sun Mar 05 09:51:30 2017\",\n"
      "      \"type\" : \"answer\",\n"
      "      \"data\" : {\n"
      "        \"rank\" : RANK,\n"
      "        \"expert\" : \"Ann\",\n"
      "        \"inputs\" : [\n"
      "          \"FILE\"\n"
      "        ],\n"
      "        \"is-training\" : false,\n"
      "        \"answers\" : [\n"
      "          MARK\n"
      "        ],\n"
      "        \"reference\" : \"f0\"\n"
      "      }\n"
      "    }";
  // Fills the placeholders of the event template with one answer's rank, file and mark.
  auto answer = [&](const char* rank, const char* file, const char* mark) {
    std::string text = event;
    text.replace(text.find("RANK"), 4, rank);
    text.replace(text.find("FILE"), 4, file);
    text.replace(text.find("MARK"), 4, mark);
    return text;
  };
  std::string files;
  // The three files of the task, with commas between them but not after the last.
  for (int i = 0; i < 3; ++i)
    files += std::string(i ? ",\n" : "") + "      {\n        \"id\" : \"f" + std::to_string(i) +
             "\",\n        \"path\" : \"/v/f" + std::to_string(i) +
             "\",\n        \"group\" : 1\n      }";
  // Expected protocol: info, the events with f1 marked 2 and f2 marked 3, then the task as
  // test-settings.
  const std::string protocol = info +
                               "  \"protocol\" : [\n"
                               "    {\n"
                               "      \"time\" : \"Sun Mar 05 09:51:30 2017\",\n"
                               "      \"type\" : \"begin\",\n"
                               "      \"data\" : {}\n"
                               "    },\n" +
                               answer("0.25000000000000000", "f1", "2") + ",\n" +
                               answer("0.50000000000000000", "f2", "3") +
                               "\n  ],\n"
                               "  \"test-settings\" : {\n"
                               "    \"generator\" : \"Orlo VIXO\",\n"
                               "    \"generator-version-maj\" : 2,\n"
                               "    \"generator-version-min\" : 1,\n"
                               "    \"generator-version-rev\" : 12218,\n"
                               "    \"generator-version-extra\" : \"BETA\",\n"
                               "    \"file-format-version\" : 100,\n"
                               "    \"generator-url\" : \"http://vixo.orlo.example/\",\n"
                               "    \"task-name\" : \"Lab task\",\n"
                               "    \"files\" : [\n" +
                               files +
                               "\n    ],\n"
                               "    \"properties\" : {\n"
                               "      \"method\" : \"DSIS\",\n"
                               "      \"relativePaths\" : false,\n"
                               "      \"shuffleSources\" : false,\n"
                               "      \"trainingQuestions\" : 0\n"
                               "    },\n"
                               "    \"references\" : [\n"
                               "      0\n"
                               "    ]\n"
                               "  }\n"
                               "}";
  EXPECT_EQ(readBytes(folder.protocols() + "/" + passName + ".json"), protocol);

  const std::string results = R"({"results" : [)" + resultEntry(1, "0.25000000000000000") + "," +
                              resultEntry(2, "0.50000000000000000") +
                              R"(],"bradley-terry-results" : []})";
  // Both questions answered, so the progress is 1.
  const std::string finalHeader = header("1.0000000000000000");
  // The result file has the state file's layout, with only the results as its body.
  EXPECT_EQ(readBytes(folder.states() + "/result@" + kId + "@"),
            finalHeader + results + R"("end")");

  // The archive holds the protocol compacted, parsed from the indented text and written again.
  const std::string compactProtocol = parseText(protocol).toString();
  EXPECT_EQ(readBytes(folder.archives() + "/" + passName + ".vixores"),
            R"({"protocol-file" : ")" + passName + R"(.json","protocol" : )" + compactProtocol +
                R"(,"results-file" : "result@)" + kId + R"(@","header" : )" + finalHeader +
                R"(,"results" : )" + results + "}");
}

TEST(PassEnd, DebugPassLeavesProtocolAndArchiveOnly) {
  PassFolder folder;
  folder.folder.makeFile("task.vixo.states/" + statePrefix() + "3@", "a normal pass");
  LabPass pass(folder, true);
  pass.runToEnd();
  // Before the end, the debug pass's own state 2 sits beside the normal state 3.
  EXPECT_EQ(namesIn(folder.states()),
            (std::set<std::string>{statePrefix() + "3@", statePrefix(true) + "2@"}));
  ASSERT_TRUE(pass.store.finishPass());
  // The end deletes the debug state but writes no result file.
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "3@"});

  const std::string passName = toUtf8(pass.store.passName());
  const std::string protocol = readBytes(folder.protocols() + "/" + passName + ".json");
  EXPECT_NE(protocol.find("\"debug\" : true"), std::string::npos);
  // A debug archive has the protocol only, with no header or results.
  EXPECT_EQ(readBytes(folder.archives() + "/" + passName + ".vixores"),
            R"({"protocol-file" : ")" + passName + R"(.json","protocol" : )" +
                parseText(protocol).toString() + "}");
}

// A folder the pass cannot write into: a file in its place (refused even to root), or a
// read-only folder where the permission counts.
struct Unwritable {
  // Label used in the failure trace.
  const char* what;
  // Turns the folder at the given path into the unwritable form.
  std::function<void(const std::string&)> make;
  // Puts the writable folder back so the next try can succeed.
  std::function<void(const std::string&)> undo;
};

std::vector<Unwritable> unwritableFolders() {
  std::vector<Unwritable> ways = {
      {"a file in the folder's place",
       [](const std::string& path) {
         // A plain file where a folder is expected fails with ENOTDIR whatever the permissions.
         fs::remove_all(path);
         writeBytes(path, "x");
       },
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       }},
  };
  // Root ignores permission bits, so the read-only case is only tried for other users.
  if (geteuid() != 0) {
    ways.push_back({"a read-only folder",
                    [](const std::string& path) { chmod(path.c_str(), 0555); },
                    [](const std::string& path) { chmod(path.c_str(), 0755); }});
  }
  return ways;
}

TEST(PassEnd, ArchiveThatCannotBeWrittenKeepsTheStateForAnotherTry) {
  for (const Unwritable& way : unwritableFolders()) {
    SCOPED_TRACE(way.what);
    PassFolder folder;
    LabPass pass(folder);
    pass.runToEnd();
    const std::string state = statePrefix() + "2@";
    const std::string result = std::string("result@") + kId + "@";

    // Only the archives folder is spoiled, so the protocol and result file are written before the
    // archive fails.
    way.make(folder.archives());
    EXPECT_FALSE(pass.store.finishPass());
    // failedFile names the file that could not be written, and failure holds its errno.
    EXPECT_EQ(pass.store.failedFile, pass.store.archivePath());
    EXPECT_TRUE(pass.store.failure == ENOTDIR || pass.store.failure == EACCES)
        << pass.store.failure;
    EXPECT_EQ(namesIn(folder.protocols()).size(), 1u);
    // The state survives a failed end, beside the result file already written.
    EXPECT_EQ(namesIn(folder.states()), (std::set<std::string>{state, result}));
    // Still resumable from its last state.
    EXPECT_EQ(readPassHeaders(folder.taskPath).stateNumber, 2);

    // The next try writes all three anew, the result file too: they hold the same marks.
    way.undo(folder.archives());
    // One mark is changed between tries, so the final comparison shows that the second try rewrote
    // the result file rather than keeping the first one.
    pass.play->context.results.setSingle(L"Ann", L"1", L"f1", 1.0f);
    EXPECT_TRUE(pass.store.finishPass());
    // A successful end clears the error of the earlier try.
    EXPECT_TRUE(pass.store.failedFile.empty());
    EXPECT_EQ(pass.store.failure, 0);
    EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{result});
    expectPassEndAgrees(folder, *pass.play);
    EXPECT_EQ(readResultFile(folder.taskPath, kId).singles, pass.play->context.results.singles);
  }
}

// The pass end fails at the archive, the observer chooses "Exit", and the pass is resumed later:
// its last question is asked again and answered otherwise. Protocol, result file and archive
// then all carry the new mark.
TEST(PassEnd, EndThatFailedAndWasResumedReplacesItsOwnResultFile) {
  for (const Unwritable& way : unwritableFolders()) {
    SCOPED_TRACE(way.what);
    PassFolder folder;
    TestResults first;
    {
      LabPass pass(folder);
      pass.runToEnd();
      way.make(folder.archives());
      EXPECT_FALSE(pass.store.finishPass());
      // The first try's results are kept to show later that the resumed pass changed them.
      first = pass.play->context.results;
    }
    way.undo(folder.archives());
    const PassHeader offered = readPassHeaders(folder.taskPath);
    ASSERT_TRUE(offered.isValid());
    // The result file left by the failed end already marks the pass as finished.
    EXPECT_EQ(scanResults(folder.taskPath).at(0).finished, true);  // its result file is there

    FolderPass resumed(folder.taskPath, offered.stateNumber);
    ASSERT_TRUE(resumed.play);
    // Every DSIS mark is now 5, so the repeated question is answered differently from the first
    // time.
    resumed.player->markDSIS = [](const std::vector<std::wstring>&) { return 5; };
    // Only the last question remains to be asked.
    EXPECT_EQ(resumed.run(), 1);
    ASSERT_TRUE(resumed.store.finishPass());
    EXPECT_NE(resumed.play->context.results.singles, first.singles);
    EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{std::string("result@") + kId + "@"});
    expectPassEndAgrees(folder, *resumed.play);
    EXPECT_EQ(readResultFile(folder.taskPath, kId).singles, resumed.play->context.results.singles);
  }
}

// A full disk at the pass end: the protocol cut off is never left under its name, nor beside
// it; the next try writes it whole. (The archive, smaller than the indented protocol, is cut
// off only by a crash: the interruption test covers it.)
TEST(PassEnd, FullDiskLeavesNoCutOffProtocol) {
  // A clean run first measures the full protocol, so the limit below is sure to cut it in half.
  size_t protocolBytes = 0;
  {
    PassFolder folder;
    LabPass pass(folder);
    pass.runToEnd();
    ASSERT_TRUE(pass.store.finishPass());
    protocolBytes = readBytes(toUtf8(pass.store.protocolPath())).size();
  }
  PassFolder folder;
  LabPass pass(folder);
  pass.runToEnd();
  {
    // Writes beyond half the protocol's size fail with EFBIG while the limit is held.
    FileSizeLimit full(protocolBytes / 2);
    EXPECT_FALSE(pass.store.finishPass());
  }
  EXPECT_EQ(pass.store.failedFile, pass.store.protocolPath());
  EXPECT_EQ(pass.store.failure, EFBIG);
  // Neither the cut-off protocol nor any temporary file is left, and the archive is not tried.
  EXPECT_EQ(namesIn(folder.protocols()), std::set<std::string>{});
  EXPECT_EQ(namesIn(folder.archives()), std::set<std::string>{});
  // No result file is written either, so only state 2 shows the pass.
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "2@"});

  ASSERT_TRUE(pass.store.finishPass());
  // The retry writes the protocol whole, the same size as the clean run's.
  EXPECT_EQ(readBytes(toUtf8(pass.store.protocolPath())).size(), protocolBytes);
  expectPassEndAgrees(folder, *pass.play);
}

TEST(PassEnd, ResultFileOfAnotherPassUnderTheNameIsAFailure) {
  PassFolder folder;
  LabPass pass(folder);
  pass.runToEnd();
  const std::string result = folder.states() + "/result@" + kId + "@";
  // A header with another id under this pass's result name.
  const std::string foreign = R"({"id" : "someone else","VIXOver" : 200}{}"end")";
  writeBytes(result, foreign);
  // The store refuses to overwrite it: the failure is EEXIST, and the foreign bytes stay as they
  // were.
  EXPECT_FALSE(pass.store.finishPass());
  EXPECT_EQ(pass.store.failedFile, fromUtf8(result));
  EXPECT_EQ(pass.store.failure, EEXIST);
  EXPECT_EQ(readBytes(result), foreign);
  EXPECT_EQ(namesIn(folder.states()),
            (std::set<std::string>{statePrefix() + "2@", std::string("result@") + kId + "@"}));
  EXPECT_EQ(readPassHeaders(folder.taskPath).stateNumber, 2);
  // The end stops there, so no archive is written.
  EXPECT_EQ(namesIn(folder.archives()), std::set<std::string>{});
}

TEST(StateFiles, FullDiskKeepsTheCurrentStateAndItsNumber) {
  PassFolder folder;
  LabPass pass(folder);
  ASSERT_TRUE(pass.store.saveState());
  pass.answer();
  const std::string current = folder.states() + "/" + statePrefix() + "1@";
  // State 1 before the answer, to check later that it is untouched.
  const std::string before = readBytes(current);
  {
    // The new state is larger than this one after the answer, so half of the old size is sure to
    // stop it.
    FileSizeLimit full(before.size() / 2);
    EXPECT_FALSE(pass.store.saveState());
    // A failed save keeps the old number, and the old file stays the one offered.
    EXPECT_EQ(pass.store.stateNumber, 1);
    // The end fails under the same limit.
    EXPECT_FALSE(pass.store.finishPass());
  }
  // No temporary file left, the current state untouched and still the one offered.
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "1@"});
  EXPECT_EQ(readBytes(current), before);
  EXPECT_EQ(readPassHeaders(folder.taskPath).stateNumber, 1);

  // With the limit lifted, the next save takes number 2 and removes 1.
  ASSERT_TRUE(pass.store.saveState());
  EXPECT_EQ(namesIn(folder.states()), std::set<std::string>{statePrefix() + "2@"});
  pass.answer();
  EXPECT_TRUE(pass.store.finishPass());
}

// ---------------------------------------------------------------- resume

TEST(Resume, PassResumedAtEveryQuestionEndsAsOneRunThrough) {
  struct Row {
    const char* method;
    int files;
  };
  // One row per method, each small enough to have more than one question.
  for (const Row& row : {Row{"DSIS", 4}, Row{"DSCQS II", 3}, Row{"SCACJ", 3}, Row{"SAMVIQ", 3}}) {
    SCOPED_TRACE(row.method);
    const Task task = smallTask(row.method, row.files);
    PassFolder whole;
    // One uninterrupted run gives the results that each resumed pass must match.
    FolderPass reference(task, whole.taskPath);
    const int questions = reference.run();
    ASSERT_GT(questions, 1);
    ASSERT_TRUE(reference.store.finishPass());
    const TestResults expected = reference.play->context.results;
    ASSERT_FALSE(expected.singles.empty() && expected.pairs.empty());

    for (int stop = 0; stop < questions; ++stop) {
      SCOPED_TRACE(stop);
      PassFolder folder;
      {
        FolderPass first(task, folder.taskPath);
        first.fix(kId, kStart);
        // Stopping here leaves stop + 1 saved states, so the last one is number stop + 1.
        first.run(stop + 1);  // the state before question stop + 1 is the last one saved
      }
      const PassHeader offered = readPassHeaders(folder.taskPath);
      ASSERT_TRUE(offered.isValid());
      EXPECT_EQ(offered.stateNumber, stop + 1);
      EXPECT_EQ(offered.id, kId);
      EXPECT_EQ(offered.expert, L"Ann");
      EXPECT_FALSE(offered.finished);

      FolderPass resumed(folder.taskPath, offered.stateNumber);
      ASSERT_TRUE(resumed.play);
      // Debug flag, id and start come back from the state file, not from a new pass.
      EXPECT_FALSE(resumed.play->context.debug);
      EXPECT_EQ(resumed.play->context.passId, kId);
      EXPECT_EQ(resumed.play->context.startTime, kStart);
      resumed.run();
      ASSERT_TRUE(resumed.store.finishPass());
      EXPECT_EQ(namesIn(folder.states()),
                std::set<std::string>{std::string("result@") + kId + "@"});
      const TestResults read = readResultFile(folder.taskPath, kId);
      EXPECT_EQ(read.singles, expected.singles);
      // normalPairs is applied to both sides, and only what it keeps must match.
      EXPECT_EQ(normalPairs(read), normalPairs(expected));
    }
  }
}

// A player whose window layout cannot be restored.
class StubbornPlayer : public ScriptedPlayer {
 public:
  // Refuses every layout, so a resume must fail even from a good state file.
  bool loadLayout(JSON) override { return false; }
};

TEST(Resume, RefusedStateFiles) {
  PassFolder folder;
  {
    LabPass pass(folder);
    // Two questions run, leaving state 2 as the file to spoil below.
    pass.run(2);
  }
  const std::string path = folder.states() + "/" + statePrefix() + "2@";
  const std::string good = readBytes(path);
  {
    // The unchanged file resumes, so each failure below comes from its row alone.
    FolderPass resumed(folder.taskPath, 2);
    ASSERT_TRUE(resumed.play);
  }
  // Replaces the first match only. A missing text fails the test, so a row cannot quietly be the
  // good file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"cut off before its end mark", good.substr(0, good.size() - 5)},
      {"cut off in the document", good.substr(0, good.size() / 2)},
      {"another end mark", replaced(R"("end")", R"("fin")")},
      {"an empty id", replaced(kId, "")},
      {"another version", replaced(R"("VIXOver" : 200)", R"("VIXOver" : 201)")},
      {"no task", replaced(R"({"task" : )", R"({"tusk" : )")},
      {"a task without files", replaced(R"("files" : [)", R"("files" : 3,"x" : [)")},
      {"a task without method", replaced(R"("method" : "DSIS")", R"("method" : "DSIX")")},
      {"results of the wrong kind", replaced(R"("value" : 0.25000000000000000)", R"("value" : 1)")},
      {"a play state out of the task",
       replaced(R"("currentFilesBlock" : [1,2])", R"("currentFilesBlock" : [1,7])")},
      {"a document that is no object", replaced(R"({"task" : )", R"([{"task" : )") + "]"},
      {"nothing", ""},
      {"binary", std::string("\0\xff\xfe{", 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeBytes(path, row.bytes);
    ScriptedPlayer player;
    // A new player for each row, so no row depends on an earlier one.
    EXPECT_FALSE(resumePass(folder.taskPath, 2, &player, false));
  }
  writeBytes(path, good);
  StubbornPlayer stubborn;
  // A good file is still refused when the player cannot load its layout.
  EXPECT_FALSE(resumePass(folder.taskPath, 2, &stubborn, false));
  ScriptedPlayer player;
  EXPECT_FALSE(resumePass(folder.taskPath, 3, &player, false));  // no such file
  EXPECT_FALSE(resumePass(folder.taskPath, 2, &player, true));   // no such debug file
  // With a player that loads layouts and the good bytes written back, the same state resumes.
  EXPECT_TRUE(resumePass(folder.taskPath, 2, &player, false));
}

}  // namespace
