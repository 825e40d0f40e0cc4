// The play path: the question about an unfinished pass, and what each answer leads to when the
// pass cannot be continued or is started again (the players are real; the start-test dialog is
// answered in place of a person). Whole passes through the program are in
// tests/launcher/vixo_player_test.sh.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>

#include "app/play_path.h"
#include "avifile/avi_system.h"
#include "player/play_start_wnd.h"
#include "player/player_offline.h"
#include "results/pass_files.h"
#include "results/pass_header.h"
#include "src/player/player_fixture.h"
#include "support/temp_folder.h"

namespace {

using namespace vixo_test;

PassHeader offlineHeader() {
  PassHeader header;
  header.expert = L"Zo\u00eb";
  header.id = "0e8c1b6a-7f55-4c39-9a43-5f1f3c2f9d10";
  header.start = 16000000000000000LL;
  header.progress = 0.25;
  return header;
}

// An offline header names the observer and a network header names the host and port instead; the
// progress is shown as a whole percent, rounded half up and clamped to the int range.
TEST(UnfinishedPassText, NamesTheObserverOrTheAddressAndRoundsTheProgress) {
  PassHeader header = offlineHeader();
  const std::wstring started = fromUtf8(formatTimeStamp(header.start));
  EXPECT_EQ(unfinishedPassText(header),
            L"This task has unfinished pass\nObserver: Zo\u00eb\nStarted at: " + started +
                L"\nCurrent progress: 25%\n\nDo you want to continue this task?");

  // The host is held as UTF-8 bytes and shown decoded as wide text.
  header.network = true;
  header.host = "h\xc3\xb4te.example";
  header.port = 8081;
  EXPECT_EQ(unfinishedPassText(header),
            L"This task has unfinished pass\nHost: h\u00f4te.example\nPort: 8081\nStarted at: " +
                started + L"\nCurrent progress: 25%\n\nDo you want to continue this task?");

  // 0.996 gives 99.6, which rounds to 100%; 0.005 gives 0.5, which rounds up to 1%. A NaN shows
  // 0%, and values beyond int clamp to INT_MAX or INT_MIN. The leading ": " checks that nothing
  // stands before the clamped number.
  const struct {
    double progress;
    std::wstring shown;
  } cases[] = {{0.996, L"100%"},
               {0.004, L"0%"},
               {0.005, L"1%"},
               {1, L"100%"},
               {std::nan(""), L"0%"},  // a damaged header
               {1e300, L": " + std::to_wstring(INT_MAX) + L"%"},
               {-1e300, L": " + std::to_wstring(INT_MIN) + L"%"}};
  // Searching with the closing text attached makes the number end the progress line, so "1%"
  // cannot match inside "100%".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    header.progress = c.progress;
    EXPECT_NE(unfinishedPassText(header).find(c.shown + L"\n\nDo you"), std::wstring::npos);
  }
}

class PlayPathTest : public PlayerTest {
 protected:
  void SetUp() override {
    // Configuration read or written under the XDG config folder lands in the temporary folder, not
    // in the user's own.
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    // Three tiny clips: the start-test dialog's check opens them as the player will.
    VideoSpec clip;
    clip.width = 32;
    clip.height = 24;
    clip.frames = 2;
    std::string files;
    // Files f0 to f2 all join group 1; the task names them by relative path.
    for (int i = 0; i < 3; ++i) {
      const std::string name = "f" + std::to_string(i);
      ASSERT_EQ(writeVideo(folder / name, clip), "");
      files += std::string(i ? ", " : "") + "{ \"id\" : \"" + name + "\", \"path\" : \"" + name +
               "\", \"group\" : 1 }";
    }
    std::ofstream(toUtf8(taskPath))
        << "{ \"generator\" : \"Orlo VIXO\", \"generator-version-maj\" : 2, "
           "\"generator-version-min\" : 1, \"generator-version-rev\" : 12218, "
           "\"generator-version-extra\" : \"\", \"file-format-version\" : 100, "
           "\"generator-url\" : \"http://www.example.com/vixo\", \"task-name\" : \"Lab task\", "
           "\"files\" : [ "
        << files
        << " ], \"properties\" : { \"method\" : \"DSIS\", \"relativePaths\" : true }, "
           "\"references\" : [ 0 ] }";
    // The task must load whole here, so a later failure comes from the pass, not from the task.
    Task task;
    ASSERT_TRUE(loadTaskFile(task, taskPath));
    ASSERT_EQ(task.files.size(), 3u);
  }

  // A whole state file of an unfinished pass of this computer, holding no play to resume.
  void writeBrokenState(const PassHeader& header) {
    // The states folder has to exist before the state file can be written into it.
    createPassFolders(taskPath);
    // The state is number 3 and carries a valid header, but its document is empty, so continuing
    // it has no play to load and reports a loading problem.
    std::ofstream(toUtf8(stateFilePath(taskPath, 3, false)))
        << passHeaderToJson(header).toString() << "{}\"end\"";
  }

  // The players of a run, counted.
  PlayerMaker players(bool withOnline) {
    // Each run that builds players bumps the count. Without withOnline the online player stays
    // null, so a network pass finds none.
    return [this, withOnline] {
      ++playersMade;
      RunPlayers made;
      if (withOnline) made.online = std::make_unique<PlayerOffline>();
      made.offline = std::make_unique<PlayerOffline>();
      return made;
    };
  }

  TempFolder folder;
  std::wstring taskPath = fromUtf8(folder / "task.vixo");
  PromptLog prompts;
  int playersMade = 0;
  std::vector<std::string> dialogs;
};

// Play mode and the editor's run ask alike.
TEST_F(PlayPathTest, EachAnswerToTheUnfinishedPassQuestion) {
  // The editor's run takes a Task already loaded rather than the file path.
  Task edited;
  ASSERT_TRUE(loadTaskFile(edited, taskPath));
  const struct {
    const char* name;
    std::function<bool(const PlayerMaker&)> run;
  } entries[] = {
      {"play mode", [&](const PlayerMaker& made) { return playTaskFile(taskPath, made); }},
      {"the editor's run",
       [&](const PlayerMaker& made) { return runTest(edited, taskPath, false, made); }},
  };
  // Each case gives the answer to "Task opening", the prompt captions in order, how many times
  // players were built, and which start dialogs appeared.
  const struct {
    const char* name;
    bool network;
    bool withOnline;
    int answer;
    std::vector<wxString> captions;
    int playersMade;
    std::vector<std::string> dialogs;
  } cases[] = {
      {"cancel", false, true, wxID_CANCEL, {"Task opening"}, 0, {}},
      {"continue, no play in the state",
       false,
       true,
       wxID_YES,
       {"Task opening", "Loading problem"},
       1,
       {}},
      {"continue online, no online player",
       true,
       false,
       wxID_YES,
       {"Task opening", "Loading problem"},
       1,
       {}},
      {"from the beginning", false, true, wxID_NO, {"Task opening"}, 1, {"offline start"}},
  };
  for (const auto& entry : entries) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(entry.name) + ": " + c.name);
      // Both loops share the fixture, so every record is cleared before each case.
      prompts.seen.clear();
      dialogs.clear();
      playersMade = 0;
      PassHeader header = offlineHeader();
      header.network = c.network;
      // The state file is rewritten so each case starts with the same unfinished pass.
      writeBrokenState(header);
      // Only the unfinished-pass question gets the case's answer; any later prompt is acknowledged
      // with OK.
      prompts.answer = [&](const vixo::Prompt& prompt) {
        return prompt.caption == "Task opening" ? c.answer : wxID_OK;
      };
      // Every start dialog is cancelled, so even "from the beginning" ends without a pass.
      vixo::setModalAnswerer([&](wxDialog& dialog) {
        dialogs.push_back(dynamic_cast<PlayStartWndOffline*>(&dialog) ? "offline start" : "other");
        dialog.EndModal(wxID_CANCEL);
      });

      // Cancel, a failed load and a cancelled start dialog all end the run with false.
      EXPECT_FALSE(entry.run(players(c.withOnline)));
      EXPECT_EQ(prompts.captions(), c.captions);
      EXPECT_EQ(playersMade, c.playersMade);
      EXPECT_EQ(dialogs, c.dialogs);
      ASSERT_FALSE(prompts.seen.empty());
      EXPECT_EQ(prompts.seen[0].text, unfinishedPassText(header));
      EXPECT_EQ(prompts.seen[0].style, wxYES_NO | wxCANCEL | wxICON_INFORMATION);
      EXPECT_EQ(prompts.seen[0].yes, "Continue this pass");
      EXPECT_EQ(prompts.seen[0].no, "Start from beginning");
      EXPECT_EQ(prompts.seen[0].cancel, "Cancel");
      EXPECT_EQ(prompts.seen[0].parent, nullptr);
      // The second prompt, when one appears, is the error about the state that could not be
      // loaded.
      if (prompts.seen.size() > 1) {
        EXPECT_EQ(
            prompts.seen[1].text,
            "Error while loading task. File corrupted or incompatible with this VIXO version.");
      }
      // Whatever was answered, the unfinished pass stays to be offered again.
      EXPECT_EQ(listStateFiles(taskPath, false), std::vector<int>{3});
    }
  }
}

TEST_F(PlayPathTest, ATaskThatDoesNotLoadSaysSo) {
  // The task file is cut off mid-array, so it cannot be parsed.
  std::ofstream(toUtf8(taskPath)) << "{ \"files\" : [";
  EXPECT_FALSE(playTaskFile(taskPath, players(true)));
  ASSERT_EQ(prompts.captions(), std::vector<wxString>{"Loading problem"});
  EXPECT_EQ(prompts.seen[0].text,
            "Error while loading task. File corrupted, incompatible with this VIXO version or "
            "can't be opened.");
  EXPECT_EQ(prompts.seen[0].style, wxOK | wxICON_ERROR);
}

// The editor's debug run (whose state files are its own) and the run of a task never saved
// do not ask about unfinished passes; the debug flag reaches the dialog, and a cancelled dialog
// leaves no pass files.
TEST_F(PlayPathTest, DebugRunsAndUnsavedTasksDoNotAsk) {
  // A state file is present, yet neither run below is expected to ask about it.
  writeBrokenState(offlineHeader());
  Task task;
  ASSERT_TRUE(loadTaskFile(task, taskPath));
  std::vector<bool> debugShown;
  vixo::setModalAnswerer([&](wxDialog& dialog) {
    auto* start = dynamic_cast<PlayStartWnd*>(&dialog);
    debugShown.push_back(start && start->debugRunLabel->IsShown());
    dialog.EndModal(wxID_CANCEL);
  });
  // The debug run uses its own state files; the empty path stands for a task never saved.
  EXPECT_FALSE(runTest(task, taskPath, true, players(true)));
  EXPECT_FALSE(runTest(task, L"", false, players(true)));
  // The first dialog, for the debug run, shows its debug label and the second does not.
  EXPECT_EQ(debugShown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(prompts.seen.empty());
  // Only the unfinished pass's state remains: the cancelled dialogs wrote none.
  EXPECT_EQ(listStateFiles(taskPath, false), std::vector<int>{3});
}

}  // namespace
