// The windows of a test run on a desktop as operators have it (support/desktop.sh): a 1920 x 1080
// screen that openbox manages, or the same screen without a window manager. Every dialog of a
// pass, its message boxes and the online control panel stand above the full-screen window and
// get the keys when they open, as the X server stacks and focuses them; the observer works them
// with real keys and clicks, so a dialog hidden behind the full-screen window cannot be answered.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_path.h"
#include "app/wnd_main.h"
#include "avifile/json_parser.h"
#include "player/dlg_before_video.h"
#include "player/dlg_send_archive.h"
#include "player/dlg_voting_dsis.h"
#include "player/network_control_panel.h"
#include "player/play_start_wnd.h"
#include "player/player_offline.h"
#include "player/player_online.h"
#include "results/dlg_results.h"
#include "results/pass_files.h"
#include "results/pass_header.h"
#include "results/results_monitor.h"
#include "src/player/player_fixture.h"
#include "src/results/pass_fixture.h"
#include "support/control_fit.h"
#include "support/loopback_http.h"
#include "support/read_only_folder.h"
#include "support/run_command.h"
#include "support/screen_stacking.h"
#include "support/screenshot.h"
#include "support/ui_driver.h"

// Rectangles in failures as x,y widthxheight.
static void PrintTo(const wxRect& r, std::ostream* out) {
  *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

using namespace vixo_test;

// A window of the run as the observer meets it when it opens.
struct Met {
  std::string what;
  bool wantsKeys = true;
  bool above = false;  // stands above the full-screen window, which is on the screen
  bool keys = false;   // gets the keys

  bool right() const { return above && (keys || !wantsKeys); }
};

std::ostream& operator<<(std::ostream& out, const Met& met) {
  return out << met.what << (met.above ? " above" : " BELOW")
             << (met.keys ? ", with the keys" : ", without the keys");
}

wxPoint centreOf(const wxRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The window with the title that lies in `place`: the toolkit's rectangle of a window holds its
// client area (anywhere when `place` is empty).
bool isWindow(const ScreenWindow& window, const std::string& title, const wxRect& place) {
  return window.title == title && (place.IsEmpty() || (place.Contains(centreOf(window.rect)) &&
                                                       window.rect.width <= place.width &&
                                                       window.rect.height <= place.height));
}

// Looks at the screen until the window stands above the full-screen window and, when it should,
// gets the keys; for two seconds at most: the window manager takes its own time.
Met meet(const std::string& what, const std::string& title, const wxRect& place = wxRect(),
         bool wantsKeys = true) {
  Met met{what, wantsKeys};
  const wxRect screen = vixo::displayRect(0);
  for (int i = 0; i < 100; ++i) {
    const std::vector<ScreenWindow> windows = stackedWindows();
    int position = -1;
    for (size_t k = windows.size(); k-- > 0 && position < 0;)
      if (isWindow(windows[k], title, place)) position = static_cast<int>(k);
    const int fullScreen = coveringPosition(windows, screen);
    met.above = fullScreen >= 0 && position > fullScreen;
    met.keys = isWindow(keyWindow(), title, place);
    if (met.right()) break;
    settle(20);
  }
  return met;
}

Met meet(const std::string& what, wxTopLevelWindow& window, bool wantsKeys = true) {
  return meet(what, window.GetTitle().utf8_string(), window.GetScreenRect(), wantsKeys);
}

// The toolkit's modal dialog with the title, when one runs.
wxDialog* modalDialog(const wxString& title) {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(window))
      if (dialog->IsModal() && dialog->GetTitle() == title) return dialog;
  return nullptr;
}

wxButton* buttonLabelled(wxWindow* parent, const wxString& label) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
      return button;
    if (wxButton* found = buttonLabelled(child, label)) return found;
  }
  return nullptr;
}

// The label of the button that has the keyboard focus in the box with the caption, once the box
// has put it there.
std::string focusedButton(const wxString& caption) {
  wxDialog* box = modalDialog(caption);
  if (!box) return "<no box>";
  for (int i = 0; i < 50 && !wxWindow::FindFocus(); ++i) settle(20);
  settle(60);
  auto* button = dynamic_cast<wxButton*>(wxWindow::FindFocus());
  return button && wxGetTopLevelParent(button) == box ? button->GetLabel().utf8_string()
                                                      : "<no button of the box>";
}

// Whether the X server gives the keys to the window, within two seconds.
bool getsKeys(wxTopLevelWindow& window) {
  const std::string title = window.GetTitle().utf8_string();
  for (int i = 0; i < 100; ++i) {
    if (isWindow(keyWindow(), title, window.GetScreenRect())) return true;
    settle(20);
  }
  return false;
}

class DesktopTest : public PlayerTest {
 protected:
  void SetUp() override {
    const char* desktop = std::getenv("VIXO_WINDOW_MANAGER");
    ASSERT_TRUE(desktop) << "run under support/desktop.sh";
    // The top bar announces itself as a window manager does.
    ASSERT_EQ(windowManagerRunning(), std::string(desktop) != "bare");
    ASSERT_EQ(vixo::displayRect(0), wxRect(wxPoint(0, 0), screenSize()));
    boxes.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { lookForBoxes(); });
  }
  virtual wxSize screenSize() const { return {1920, 1080}; }
  void TearDown() override {
    boxes.Stop();
    PlayerTest::TearDown();
  }

  // Message boxes are shown without the modal road: they are found on the screen by their
  // captions, met, and answered by `answer` once each.
  void expectBox(const std::string& caption, std::function<void()> answer) {
    boxAnswers[caption] = std::move(answer);
    boxes.Start(50);
  }
  void lookForBoxes() {
    for (const ScreenWindow& window : stackedWindows()) {
      auto found = boxAnswers.find(window.title);
      if (found == boxAnswers.end()) continue;
      const std::function<void()> answer = found->second;
      boxAnswers.erase(found);
      if (boxAnswers.empty()) boxes.Stop();
      met.push_back(meet("box " + window.title, window.title));
      answer();
      return;
    }
  }
  // A click on the button of the toolkit's own message box (one placed at a point).
  static void clickBoxButton(const wxString& caption, const wxString& label) {
    wxDialog* box = modalDialog(caption);
    ASSERT_TRUE(box) << caption;
    wxButton* button = buttonLabelled(box, label);
    ASSERT_TRUE(button) << label;
    click(button);
    // On a busy machine the click may take a while to reach the box.
    for (int i = 0; i < 100 && box == modalDialog(caption); ++i) settle(20);
    if (box == modalDialog(caption)) {
      ADD_FAILURE() << "the click did not reach \"" << label << "\"";
      box->EndModal(wxID_CANCEL);
    }
  }
  // What of the box with the caption lies outside the work area of its display or cannot be
  // read: its frame, its buttons, and its lines of text, which together must read `text` whole
  // (the line breaks aside; any text when `text` is empty). Empty when the box is all there.
  static std::vector<std::string> boxOffTheScreen(const wxString& caption, const wxString& text) {
    wxDialog* box = modalDialog(caption);
    if (!box) return {"<no box>"};
    return offTheScreen(box, text);
  }
  static std::vector<std::string> offTheScreen(wxTopLevelWindow* box, const wxString& text) {
    // Placed once shown; a window manager takes its own time to move it.
    const wxRect area = vixo::workAreaOf(box);
    loopUntil([&] { return area.Contains(box->GetRect()); }, std::chrono::seconds(2));
    settle(100);
    std::vector<std::string> problems;
    const auto where = [](const wxRect& r) {
      return " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
             std::to_string(r.width) + "x" + std::to_string(r.height);
    };
    if (!area.Contains(box->GetRect())) problems.push_back("the box" + where(box->GetRect()));
    wxString read;
    std::function<void(wxWindow*)> look = [&](wxWindow* parent) {
      for (wxWindow* child : parent->GetChildren()) {
        const wxRect rect = child->GetScreenRect();
        if (auto* button = dynamic_cast<wxButton*>(child)) {
          if (!area.Contains(rect))
            problems.push_back("button " + button->GetLabel().utf8_string() + where(rect));
        } else if (auto* label = dynamic_cast<wxStaticText*>(child)) {
          read += label->GetLabel();
          if (!area.Contains(rect) || label->GetBestSize().x > rect.width)
            problems.push_back("text \"" + label->GetLabel().utf8_string() + "\" cut" +
                               where(rect));
        }
        look(child);
      }
    };
    look(box);
    wxString whole = text;
    whole.Replace("\n", "");
    read.Replace("\n", "");
    if (!text.empty() && read != whole)
      problems.push_back("the text reads \"" + read.utf8_string() + "\"");
    return problems;
  }

  // The frame of the top-level window with the title as the X server shows it, once it has
  // stayed put for a while (the window manager takes its own time to place and frame it); an
  // empty rectangle when no such window is shown within two seconds.
  static wxRect frameOnScreen(const std::string& title) {
    wxRect last;
    int same = 0;
    for (int i = 0; i < 100 && same < 3; ++i) {
      wxRect frame;
      for (const ScreenWindow& window : stackedWindows())
        if (window.title == title) frame = window.frame;
      same = !frame.IsEmpty() && frame == last ? same + 1 : 0;
      last = frame;
      settle(20);
    }
    return same < 3 ? wxRect() : last;
  }
  // Drags the window with the title by its title bar, as an operator moves a window: the
  // pointer pressed on the bar, moved in steps and released.
  static void dragByTitleBar(const std::string& title, int dx, int dy) {
    ScreenWindow shown;
    for (const ScreenWindow& window : stackedWindows())
      if (window.title == title) shown = window;
    ASSERT_GT(shown.rect.y, shown.frame.y) << "no title bar on " << title;
    const wxPoint bar(shown.rect.x + 40, (shown.frame.y + shown.rect.y) / 2);
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar);
    settle(60);
    mouse.MouseDown();
    settle(60);
    for (int step = 1; step <= 5; ++step) {
      mouse.MouseMove(bar.x + dx * step / 5, bar.y + dy * step / 5);
      settle(40);
    }
    mouse.MouseUp();
    settle(60);
  }
  // Where each of a run's dialogs stood, for every dialog placed at the remembered point: the
  // frames before the operator moved one (by `drag`, at the eighth, under a window manager, which
  // gives windows a title bar to drag them by), the place it was moved to and the frames after.
  struct Places {
    explicit Places(wxPoint drag) : drag(drag) {}
    wxPoint drag;
    bool managed = windowManagerRunning();
    std::vector<wxRect> before;
    wxRect moved;
    std::vector<wxRect> after;
    // The dialog with the title is on the screen.
    void see(const std::string& title) {
      (moved.IsEmpty() ? before : after).push_back(frameOnScreen(title));
      if (before.size() == 8 && moved.IsEmpty() && managed) {
        dragByTitleBar(title, drag.x, drag.y);
        moved = frameOnScreen(title);
      }
    }
    // What differs from the place of the first dialog (before the move) or of the moved one,
    // after `count` dialogs.
    std::vector<std::string> wandering(size_t count) const {
      std::vector<std::string> out;
      if (before.size() + after.size() != count)
        out.push_back(std::to_string(before.size() + after.size()) + " dialogs");
      if (managed && moved.GetPosition() != before.back().GetPosition() + drag)
        out.push_back("moved to " + ::testing::PrintToString(moved) + " from " +
                      ::testing::PrintToString(before.back()));
      const auto check = [&out](const std::vector<wxRect>& frames, const wxRect& place,
                                const std::string& when) {
        for (size_t i = 0; i < frames.size(); ++i)
          if (frames[i] != place)
            out.push_back(when + " #" + std::to_string(i + 1) + " at " +
                          ::testing::PrintToString(frames[i]) + ", not " +
                          ::testing::PrintToString(place));
      };
      if (!before.empty()) check(before, before.front(), "before the move");
      if (managed) check(after, moved, "after the move");
      return out;
    }
  };

  // A key for the native message box that has the keys.
  static void pressKey(int key) {
    wxUIActionSimulator keys;
    keys.Char(key);
    settle(100);
  }

  // The observer's part of a question at the test machine: meets the instructions, lets `look`
  // read them and starts the video with Space, or gives the DSIS mark 4. False for any other
  // dialog.
  bool answerAsObserver(wxDialog& d, const std::function<void(DlgBeforeVideo&)>& look = {}) {
    if (auto* before = dynamic_cast<DlgBeforeVideo*>(&d)) {
      met.push_back(meet("instructions", *before));
      if (look) look(*before);
      sendKey(before, WXK_SPACE);
      return true;
    }
    if (auto* vote = dynamic_cast<DlgVotingDSIS*>(&d)) {
      met.push_back(meet("DSIS", *vote));
      sendKey(vote, '4');
      click(vote->okButton);
      return true;
    }
    return false;
  }

  // Ends a dialog that the observer's keys or clicks did not reach, stopping the pass.
  static void endUnanswered(wxDialog& dialog, DefaultPlayer& player) {
    if (waitUntilEnded(dialog)) return;
    ADD_FAILURE() << "the observer could not answer \"" << dialog.GetTitle() << "\"";
    player.interrupter.forceInterrupt();
    dialog.EndModal(-1);
  }

  // A pass of the task as the start dialog begins it: the player, the play of the task's method
  // and the pass's store; at the test machine with the observer's name, or online on a free
  // loopback port with the observers' page of the source tree.
  struct Pass {
    std::unique_ptr<DefaultPlayer> player;
    std::shared_ptr<VIXOplay> play;
    ResultStore store;
    int port = 0;
  };
  static Pass offlinePass(const Task& task, const std::wstring& taskPath,
                          const std::wstring& observer = L"Ann") {
    Pass pass;
    pass.player = std::make_unique<PlayerOffline>();
    pass.play = task.method()->createPlay(
        PlayContext(LoadedTask(task, taskPath), pass.player.get(), observer, "", 0, false, false));
    if (pass.play) pass.store = ResultStore(pass.play);
    return pass;
  }
  Pass onlinePass(const Task& task) {
    Pass pass;
    auto player = std::make_unique<PlayerOnline>();
    player->onlineOptions.programFolder = fromUtf8(VIXO_PAGE_FOLDER) + L"/";
    pass.player = std::move(player);
    pass.port = freeLoopbackPort();
    pass.play = task.method()->createPlay(PlayContext(LoadedTask(task, fromUtf8(folder / "o.vixo")),
                                                      pass.player.get(), L"Operator", "127.0.0.1",
                                                      pass.port, true, false));
    if (pass.play) pass.store = ResultStore(pass.play);
    return pass;
  }

  // The dialog as the online control panel once it is on the screen; null, failing the test,
  // for another dialog.
  static NetworkControlPanel* shownPanel(wxDialog& d) {
    auto* panel = dynamic_cast<NetworkControlPanel*>(&d);
    if (!panel) {
      ADD_FAILURE() << "unexpected dialog " << d.GetTitle();
      return nullptr;
    }
    EXPECT_TRUE(waitOnScreen(panel));
    return panel;
  }

  // Runs the pass, whose dialogs the modal answerer answers, to its end and its box.
  void runToItsEnd(Pass& pass) {
    expectBox("Task finished", [] { clickBoxButton("Task finished", "OK"); });
    pass.player->runPass(pass.store);
    vixo::setModalAnswerer({});
    EXPECT_TRUE(pass.play->isFinished());
  }

  std::vector<Met> met;
  std::map<std::string, std::function<void()>> boxAnswers;
  wxTimer boxes;
  Clips clips;
  TempFolder folder;
};

// Passes of the offline player to their ends: the instructions, the vote and what ends the pass
// (the box with the results' file, the request to send the archive, or a file that cannot be
// opened).
TEST_F(DesktopTest, EveryWindowOfAnOfflinePassStandsAboveAndGetsTheKeys) {
  const struct {
    const char* how;
    const char* email;
    bool textFile;  // the second file cannot be shown
    std::vector<std::string> windows;
  } cases[] = {
      {"results saved", "", false, {"instructions", "instructions", "DSIS", "box Task finished"}},
      {"archive to send",
       "lab@example.org",
       false,
       {"instructions", "instructions", "DSIS", "send archive"}},
      {"a text file", "", true, {"instructions", "instructions", "box Error opening file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    met.clear();
    Task task = dsisTask(clips, 2);
    task.properties["resultCollectingEmail"] = makeStringValue(c.email);
    if (c.textFile) {
      std::ofstream(folder / "notes.txt") << "f0 is the reference\n";
      task.files[1].path = fromUtf8(folder / "notes.txt");
    }
    const std::wstring taskPath = fromUtf8(folder / (std::string(c.how) + ".vixo"));
    Pass pass = offlinePass(task, taskPath);
    ASSERT_TRUE(pass.play);
    auto& [player, play, store, port] = pass;

    vixo::setModalAnswerer([&](wxDialog& d) {
      EXPECT_TRUE(waitOnScreen(&d));
      if (auto* send = dynamic_cast<DlgSendArchive*>(&d)) {
        met.push_back(meet("send archive", *send));
        settle(60);
        EXPECT_EQ(wxWindow::FindFocus(), send->openInExplorerButton);
        click(send->okButton);
      } else if (!answerAsObserver(d)) {
        ADD_FAILURE() << "unexpected dialog " << d.GetTitle();
      }
      endUnanswered(d, *player);
    });
    expectBox("Task finished", [] {
      // Enter or Space would answer with the default button.
      EXPECT_EQ(focusedButton("Task finished"), "Open in explorer");
      clickBoxButton("Task finished", "OK");
    });
    expectBox("Error opening file", [] { pressKey(WXK_ESCAPE); });  // "Interrupt test"
    player->runPass(store);
    vixo::setModalAnswerer({});
    boxes.Stop();
    boxAnswers.clear();

    std::vector<std::string> seen;
    for (const Met& m : met) {
      seen.push_back(m.what);
      EXPECT_TRUE(m.right()) << m;
    }
    EXPECT_EQ(seen, c.windows);
    EXPECT_EQ(play->isFinished(), !c.textFile);
    player.reset();
    settle(100);
  }
}

// The online test's control panel over the full-screen window with the test's address, the
// box about a test without observers, the instructions with the panel over them, and the
// question whether to stop, asked over the panel.
TEST_F(DesktopTest, TheOnlineControlPanelAndItsBoxesStandAboveAndGetTheKeys) {
  Task task = dsisTask(clips, 2);
  task.properties["network"] = Any::of(true);
  task.properties["networkInstrTime"] = Any::of(0LL);
  Pass pass = onlinePass(task);
  ASSERT_TRUE(pass.play);
  auto& [player, play, store, port] = pass;

  vixo::setModalAnswerer([&](wxDialog& d) {
    NetworkControlPanel* panel = shownPanel(d);
    if (!panel) return;
    met.push_back(meet("panel " + panel->stageText.utf8_string(), *panel));
    if (panel->stageText == "Waiting connections") {
      expectBox("No connections", [] { pressKey(WXK_RETURN); });  // start without observers
      click(panel->proceedButton);
    } else {
      // The instructions are on the screen too, below the panel.
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* before = dynamic_cast<DlgBeforeVideo*>(window); before && before->IsShown())
          met.push_back(meet("instructions", *before, false));
      expectBox("Test not finished",
                [] { clickBoxButton("Test not finished", "Exit discarding progress"); });
      panel->Close();
    }
    endUnanswered(*panel, *player);
  });
  player->runPass(store);
  vixo::setModalAnswerer({});

  std::vector<std::string> seen;
  for (const Met& m : met) {
    seen.push_back(m.what);
    EXPECT_TRUE(m.right()) << m;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"panel Waiting connections", "box No connections",
                                            "panel Viewing instructions", "instructions",
                                            "box Test not finished"}));
  EXPECT_TRUE(player->interruptRequested->get());
  player.reset();
}

// Twenty questions at the test machine: the DSIS dialog, placed at the point remembered from
// the last one, stands at the same place at every question; under a window manager the observer
// moves it at the eighth question, and from then on it stands where it was put.
TEST_F(DesktopTest, TheQuestionDialogComesBackWhereItWas) {
  const Task task = dsisTask(clips, 21);
  Pass pass = offlinePass(task, fromUtf8(folder / "places.vixo"));
  ASSERT_TRUE(pass.play);
  auto& [player, play, store, port] = pass;
  // Where the start dialog, centred on the screen, leaves the point.
  const wxRect screen = vixo::displayRect(0);
  player->questionsX = screen.x + screen.width / 2;
  player->questionsY = screen.y + screen.height / 2;
  Places places({90, -70});
  vixo::setModalAnswerer([&](wxDialog& d) {
    EXPECT_TRUE(waitOnScreen(&d));
    if (auto* vote = dynamic_cast<DlgVotingDSIS*>(&d)) {
      places.see(vote->GetTitle().utf8_string());
      sendKey(vote, '4');
      click(vote->okButton);
    } else if (auto* before = dynamic_cast<DlgBeforeVideo*>(&d)) {
      sendKey(before, WXK_SPACE);
    } else {
      ADD_FAILURE() << "unexpected dialog " << d.GetTitle();
    }
    endUnanswered(d, *player);
  });
  runToItsEnd(pass);
  EXPECT_EQ(places.wandering(20), std::vector<std::string>{});
  player.reset();
  settle(100);
}

// Twenty-one stages of an online pass: the operator's panel, placed at the point remembered
// from the last stage, stands at the same place at every stage; under a window manager the
// operator moves it at the eighth, and from then on it stands where it was put.
TEST_F(DesktopTest, TheOnlinePanelComesBackWhereItWas) {
  Task task = dsisTask(clips, 11);
  task.properties["network"] = Any::of(true);
  task.properties["networkInstrTime"] = Any::of(0LL);
  task.properties["networkMaxTime"] = Any::of(0LL);
  Pass pass = onlinePass(task);
  ASSERT_TRUE(pass.play);
  auto& [player, play, store, port] = pass;
  Places places({-60, 40});
  vixo::setModalAnswerer([&](wxDialog& d) {
    NetworkControlPanel* panel = shownPanel(d);
    if (!panel) return;
    if (panel->stageEnded) return;  // a voting stage without observers ends by itself
    places.see(panel->GetTitle().utf8_string());
    if (panel->stageText == "Waiting connections")
      expectBox("No connections", [] { pressKey(WXK_RETURN); });  // start without observers
    click(panel->proceedButton);
    endUnanswered(*panel, *player);
  });
  runToItsEnd(pass);
  EXPECT_EQ(places.wandering(21), std::vector<std::string>{});
  player.reset();
  settle(100);
}

// A task in a folder that was read-only when the pass began: its state cannot be saved. The
// operator makes the folder writable and chooses "Try again": the pass goes on and ends with its
// files.
TEST_F(DesktopTest, TryAgainSavesTheStateOnceTheFolderIsWritable) {
  TempFolder taskFolder;
  const std::wstring taskPath = fromUtf8(taskFolder / "task.vixo");
  const Task task = dsisTask(clips, 2);
  auto player = std::make_unique<PlayerOffline>();
  auto play = task.method()->createPlay(
      PlayContext(LoadedTask(task, taskPath), player.get(), L"Ann", "", 0, false, false));
  ASSERT_TRUE(play);
  auto readOnly = std::make_unique<ReadOnlyFolder>(taskFolder.path());
  ResultStore store(play);

  int boxesShown = 0;
  bool firstAnswered = false;
  expectBox("Error saving state", [&] {
    ++boxesShown;
    readOnly->makeWritable();
    clickBoxButton("Error saving state", "Try again");
    firstAnswered = true;
  });
  // A second box is answered "Interrupt test", so that a failure ends the pass. While the click
  // on the first one is still on its way (a busy machine), the box shown is that first one.
  wxTimer again;
  again.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!firstAnswered || !modalDialog("Error saving state")) return;
    ++boxesShown;
    clickBoxButton("Error saving state", "Interrupt test");
  });
  again.Start(1000);
  vixo::setModalAnswerer([&](wxDialog& d) {
    EXPECT_TRUE(waitOnScreen(&d));
    answerAsObserver(d);
    endUnanswered(d, *player);
  });
  expectBox("Task finished", [] { clickBoxButton("Task finished", "OK"); });
  player->runPass(store);
  again.Stop();
  vixo::setModalAnswerer({});
  readOnly.reset();

  EXPECT_EQ(boxesShown, 1);
  EXPECT_TRUE(play->isFinished());
  // The full-screen window comes with the first question: the box is the only window.
  ASSERT_FALSE(met.empty());
  EXPECT_EQ(met[0].what, "box Error saving state");
  EXPECT_TRUE(met[0].keys) << met[0];
  for (size_t i = 1; i < met.size(); ++i) EXPECT_TRUE(met[i].right()) << met[i];
  EXPECT_TRUE(std::filesystem::exists(toUtf8(store.protocolPath())));
  EXPECT_EQ(readHeaderOfFile(resultFilePath(taskPath, play->context.passId)).id,
            play->context.passId);
  player.reset();
  settle(100);
}

// A laboratory's first hour: an observer takes a local pass of "blur & noise", typing the name
// into the fresh start dialog and pressing Enter; then the same task runs as an online test.
// Every window shows the task's name whole; the online pass is filed under no local observer
// (its pass header, protocol and file names), and its instructions show no name.
TEST_F(DesktopTest, AnOnlinePassAfterALocalOneCarriesNoLocalName) {
  setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);  // no start settings yet
  Task task = dsisTask(clips, 2);
  task.name = L"blur & noise";
  const std::wstring taskPath = fromUtf8(folder / "blur & noise.vixo");
  const int port = freeLoopbackPort();
  const PlayerMaker players = [] {
    RunPlayers made;
    auto online = std::make_unique<PlayerOnline>();
    online->onlineOptions.programFolder = fromUtf8(VIXO_PAGE_FOLDER) + L"/";
    made.online = std::move(online);
    made.offline = std::make_unique<PlayerOffline>();
    return made;
  };
  std::vector<std::string> shown;  // what the windows said
  const auto instructions = [&](DlgBeforeVideo& before) {
    shown.push_back("instructions: " + before.taskNameValueLabel->GetLabelText().utf8_string() +
                    " / " +
                    (before.expertNameValueLabel->IsShown()
                         ? before.expertNameValueLabel->GetLabelText().utf8_string()
                         : std::string("(no name)")));
  };
  vixo::setModalAnswerer([&](wxDialog& d) {
    EXPECT_TRUE(waitOnScreen(&d));
    if (auto* start = dynamic_cast<PlayStartWnd*>(&d)) {
      EXPECT_TRUE(getsKeys(*start)) << "start dialog";
      for (int i = 0; i < 250 && !start->checkDone->get(); ++i) settle(20);
      shown.push_back("start: " + start->testNameLabel->GetLabelText().utf8_string());
      wxWindow* focused = wxWindow::FindFocus();
      pointAt(start);  // without a window manager the keys go to the window under the pointer
      wxUIActionSimulator keys;
      if (start->network) {
        EXPECT_TRUE(focused == start->hostCombo ||
                    (focused && focused->GetParent() == start->hostCombo));
        start->portText->SetValue(std::to_string(port));
      } else {
        EXPECT_EQ(focused, start->observerNameText);
        keys.Text("Observer Two");
        settle(100);
      }
      keys.Char(WXK_RETURN);
    } else if (auto* panel = dynamic_cast<NetworkControlPanel*>(&d)) {
      if (panel->stageEnded) return;  // a voting stage without observers ends by itself
      met.push_back(meet("panel " + panel->stageText.utf8_string(), *panel));
      if (panel->stageText == "Waiting connections")
        expectBox("No connections", [] { pressKey(WXK_RETURN); });  // start without observers
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* before = dynamic_cast<DlgBeforeVideo*>(window); before && before->IsShown()) {
          instructions(*before);
          EXPECT_FALSE(before->GetScreenRect().Intersects(panel->GetScreenRect()))
              << "the instructions cover the panel";
        }
      click(panel->proceedButton);
    } else if (!answerAsObserver(d, instructions)) {
      ADD_FAILURE() << "unexpected dialog " << d.GetTitle();
    }
    if (!waitUntilEnded(d)) {
      ADD_FAILURE() << "\"" << d.GetTitle() << "\" was not answered";
      d.EndModal(wxID_CANCEL);
    }
  });
  // The box that ends each pass lies on the screen whole, wherever the panel left the point
  // where dialogs appear.
  std::vector<std::string> offTheScreen;
  const auto finished = [&] {
    expectBox("Task finished", [&] {
      for (const std::string& problem : boxOffTheScreen("Task finished", ""))
        offTheScreen.push_back(problem);
      EXPECT_EQ(focusedButton("Task finished"), "Open in explorer");
      clickBoxButton("Task finished", "OK");
    });
  };

  finished();
  EXPECT_TRUE(runTest(task, taskPath, false, players));
  task.properties["network"] = Any::of(true);
  task.properties["networkInstrTime"] = Any::of(0LL);
  task.properties["networkMaxTime"] = Any::of(0LL);
  finished();
  EXPECT_TRUE(runTest(task, taskPath, false, players));
  vixo::setModalAnswerer({});

  for (const Met& m : met) EXPECT_TRUE(m.right()) << m;
  EXPECT_EQ(offTheScreen, std::vector<std::string>{});
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "start: blur & noise", "instructions: blur & noise / Observer Two",
                       "instructions: blur & noise / Observer Two", "start: blur & noise",
                       "instructions: blur & noise / (no name)",
                       "instructions: blur & noise / (no name)"}));

  // The pass files: the observer of each pass in its header, its protocol and its name.
  const std::string computer = toUtf8(sanitizeName(getComputerName()));
  std::map<std::string, std::string> protocols;  // name to the protocol's observer
  for (const auto& entry : std::filesystem::directory_iterator(toUtf8(protocolsFolder(taskPath)))) {
    std::ifstream in(entry.path());
    Brindle::JSON protocol = Brindle::JSONparser::parse(in);
    const std::string name = entry.path().filename().string();
    protocols[name.substr(0, computer.size() + 3)] = protocol.at("info").at("expert").getString();
  }
  EXPECT_EQ(protocols, (std::map<std::string, std::string>{{computer + "--2", ""},
                                                           {computer + "-Ob", "Observer Two"}}));
  std::multiset<std::wstring> observers;
  for (const PassHeader& pass : scanResults(taskPath))
    if (pass.finished) observers.insert(pass.expert + (pass.network ? L" online" : L" here"));
  EXPECT_EQ(observers, (std::multiset<std::wstring>{L" online", L"Observer Two here"}));
  settle(100);
}

TEST_F(DesktopTest, TheEditorShowsItsControlsAndTheSettingsLabelsWhole) {
  setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);  // its recent tasks
  auto* editor = new WndMain;
  Task task;
  task.properties["method"] = makeStringValue("Custom");  // the longest labels of a method
  editor->setTask(task, L"");
  editor->Show();
  EXPECT_TRUE(waitOnScreen(editor));
  settle(300);
  EXPECT_EQ(cutGridLabels(editor->propertyGrid), std::vector<std::string>{});
  EXPECT_EQ(cutControls(editor), std::vector<std::string>{});
  editor->Destroy();
  settle(100);
}

// The file chooser that runs, if any: the toolkit keeps it out of its list of windows.
class ChooserHook : public wxModalDialogHook {
 public:
  ChooserHook() { Register(); }
  ~ChooserHook() override { Unregister(); }
  wxFileDialog* open = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) open = chooser;
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog == open) open = nullptr;
  }
};

// The desktop's own file chooser, worked with keys: a task saved and a table exported under
// names typed without their extensions (a dated one among them) get them, so that the choosers
// (whose filters show only such files) and the file managers find them. Only the program asks
// whether to replace a file, and only about the file written: a file of exactly the name typed
// (as an earlier release saved it) is neither asked about nor touched; a name whose file with the
// extension exists is asked about once; "Cancel" brings the chooser back and the file stays as
// it was.
TEST_F(DesktopTest, NamesTypedWithoutTheirExtensionsGetThem) {
  setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);  // its recent tasks
  TempFolder saved;
  // What to type into each chooser that opens, in turn; an empty text presses Escape.
  std::vector<wxString> typing;
  std::vector<std::string> choosers;
  // The questions that the desktop's chooser asked over itself.
  std::vector<std::string> choosersQuestions;
  wxTimer typist;
  ChooserHook hook;
  typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    {
      wxFileDialog* chooser = hook.open;
      if (!chooser || !chooser->IsShown() || typing.empty()) return;
      typist.Stop();
      const std::string title = chooser->GetMessage().utf8_string();
      choosers.push_back(title);
      const wxString text = typing.front();
      typing.erase(typing.begin());
      // On the screen by its title; the toolkit does not know the chooser's place.
      wxRect place;
      for (int i = 0; i < 100 && place.IsEmpty(); ++i) {
        for (const ScreenWindow& window : stackedWindows())
          if (window.title == title) place = window.rect;
        if (place.IsEmpty()) settle(20);
      }
      EXPECT_FALSE(place.IsEmpty()) << title;
      // Without a window manager the keys go to the window under the pointer.
      wxUIActionSimulator keys;
      keys.MouseMove(centreOf(place));
      // A chooser just shown may not yet take keys (it reads its folder, then puts the focus on
      // the name): typed again, the whole name replaced, until it ends.
      for (int attempt = 0; attempt < 5 && chooser->IsModal(); ++attempt) {
        settle(300);
        if (text.empty()) {
          keys.Char(WXK_ESCAPE);
        } else {
          keys.Char('a', wxMOD_CONTROL);
          keys.Text(text.utf8_str());
          settle(200);
          keys.Char(WXK_RETURN);
        }
        for (int i = 0; i < 100 && chooser->IsModal(); ++i) settle(20);
      }
      if (chooser->IsModal()) {
        ADD_FAILURE() << "the chooser did not take \"" << text << "\"";
        chooser->EndModal(wxID_CANCEL);
      }
      typist.Start(50);
    }
  });
  // A question of the chooser's own runs a loop of its own, in which the typist waits: it is
  // seen and answered "Cancel" from here, so that the chooser stays and the name is typed again.
  // The list of names that the chooser offers while a name is typed belongs to it as well, but
  // is no question.
  wxTimer questions;
  questions.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (const ScreenWindow& window : stackedWindows()) {
      if (window.popup || (window.owner != "Save VIXO task" && window.owner != "Save CSV"))
        continue;
      choosersQuestions.push_back(window.owner);
      wxUIActionSimulator keys;
      keys.MouseMove(centreOf(window.rect));
      keys.Char(WXK_ESCAPE);
    }
  });
  questions.Start(200);
  const auto typeInto = [&](std::vector<wxString> texts) {
    typing = std::move(texts);
    choosers.clear();
    typist.Start(50);
  };

  auto* editor = new WndMain;
  Task task = dsisTask(clips, 2);
  editor->setTask(task, fromUtf8(saved / "first.vixo"));
  editor->Show();
  EXPECT_TRUE(waitOnScreen(editor));
  typeInto({"ncA"});
  EXPECT_TRUE(editor->saveTaskAs());
  EXPECT_EQ(choosers, std::vector<std::string>{"Save VIXO task"});
  EXPECT_TRUE(std::filesystem::exists(saved / "ncA.vixo"));
  EXPECT_FALSE(std::filesystem::exists(saved / "ncA"));
  EXPECT_EQ(editor->taskPath, fromUtf8(saved / "ncA.vixo"));

  // A dated name: its dots make no extension. A file of exactly that name, as an earlier
  // release saved it, is not asked about and stays as it was.
  std::ofstream(saved / "study 2026.12.12") << "earlier";
  expectBox("Confirm Save As", [] { clickBoxButton("Confirm Save As", "Cancel"); });
  typeInto({"study 2026.12.12", ""});
  EXPECT_TRUE(editor->saveTaskAs());
  EXPECT_EQ(choosers, std::vector<std::string>{"Save VIXO task"});
  EXPECT_EQ(choosersQuestions, std::vector<std::string>{});
  EXPECT_EQ(met.size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(saved / "study 2026.12.12.vixo"));
  EXPECT_EQ(readBytes(saved / "study 2026.12.12"), "earlier");
  EXPECT_EQ(editor->taskPath, fromUtf8(saved / "study 2026.12.12.vixo"));

  // Both files there: one question, about the file written, and "Replace" writes it.
  std::filesystem::resize_file(saved / "study 2026.12.12.vixo", 0);
  std::string asked;
  boxAnswers.clear();
  expectBox("Confirm Save As", [&] {
    // Its lines as wrapped to the screen, joined.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(modalDialog("Confirm Save As"))) {
      wxString message = box->GetMessage();
      message.Replace("\n", "");
      asked = message.utf8_string();
    }
    clickBoxButton("Confirm Save As", "Replace");
  });
  typeInto({"study 2026.12.12", ""});
  EXPECT_TRUE(editor->saveTaskAs());
  boxes.Stop();
  EXPECT_EQ(choosers, std::vector<std::string>{"Save VIXO task"});
  EXPECT_EQ(choosersQuestions, std::vector<std::string>{});
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].what, "box Confirm Save As");
  EXPECT_NE(asked.find("“study 2026.12.12.vixo” already exists"), std::string::npos) << asked;
  EXPECT_GT(std::filesystem::file_size(saved / "study 2026.12.12.vixo"), 0u);
  EXPECT_EQ(readBytes(saved / "study 2026.12.12"), "earlier");
  met.clear();

  // Again, over the file saved: the question, answered with its default "Cancel" (Enter), and
  // the chooser again, cancelled.
  std::ofstream(saved / "ncA.vixo", std::ios::app) << " ";
  const auto before = std::filesystem::file_size(saved / "ncA.vixo");
  expectBox("Confirm Save As", [] { pressKey(WXK_RETURN); });
  typeInto({"ncA", ""});
  EXPECT_FALSE(editor->saveTaskAs());
  boxes.Stop();
  EXPECT_EQ(choosers, (std::vector<std::string>{"Save VIXO task", "Save VIXO task"}));
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].what, "box Confirm Save As");
  EXPECT_EQ(std::filesystem::file_size(saved / "ncA.vixo"), before);

  ResultsMonitor monitor(fromUtf8(saved / "ncA.vixo"));
  wxIcon clock;
  auto* results = new DlgResults(editor, monitor, clock);
  results->Show();
  EXPECT_TRUE(waitOnScreen(results));
  // The chooser opens in the working folder: the name alone is typed, as a person would.
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(saved.path());
  // A table of exactly the name typed, as an earlier release exported it: not asked about.
  std::ofstream(saved / "results") << "earlier";
  met.clear();
  boxAnswers.clear();
  expectBox("Confirm Save As", [] { clickBoxButton("Confirm Save As", "Cancel"); });
  typeInto({"results", ""});
  EXPECT_TRUE(results->exportCsv());
  boxes.Stop();
  std::filesystem::current_path(working);
  EXPECT_EQ(choosers, std::vector<std::string>{"Save CSV"});
  EXPECT_EQ(choosersQuestions, std::vector<std::string>{});
  EXPECT_EQ(met.size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(saved / "results.csv"));
  EXPECT_EQ(readBytes(saved / "results"), "earlier");
  typist.Stop();
  questions.Stop();
  results->Destroy();
  editor->Destroy();
  settle(100);
}

// An 800 x 600 screen, as some laboratory machines have, and an observer's name of 250
// characters: the instructions stay on the screen above the full-screen window, and the results
// dialog shows every column.
class SmallDesktopTest : public DesktopTest {
 protected:
  wxSize screenSize() const override { return {800, 600}; }
};

TEST_F(SmallDesktopTest, ALongObserverNameKeepsTheWindowsOnTheScreen) {
  const std::wstring name = L"Observer " + std::wstring(241, L'x');
  const wxRect screen = vixo::displayRect(0);
  const std::wstring taskPath = fromUtf8(folder / "task.vixo");
  const Task task = dsisTask(clips, 2);
  Pass pass = offlinePass(task, taskPath, name);
  ASSERT_TRUE(pass.play);
  auto& [player, play, store, port] = pass;
  std::vector<std::string> offScreen;
  vixo::setModalAnswerer([&](wxDialog& d) {
    EXPECT_TRUE(waitOnScreen(&d));
    answerAsObserver(d, [&](DlgBeforeVideo& before) {
      if (!screen.Contains(before.GetScreenRect())) offScreen.push_back("instructions");
      EXPECT_EQ(cutControls(&before), std::vector<std::string>{});
    });
    endUnanswered(d, *player);
  });
  // The box that ends the pass: on the screen with both its buttons, and the protocol's whole
  // path readable, the observer's name in it.
  std::vector<std::string> boxProblems{"<not shown>"};
  expectBox("Task finished", [&] {
    boxProblems = boxOffTheScreen("Task finished",
                                  "Results are saved to file:\n" + wxString(store.protocolPath()));
    clickBoxButton("Task finished", "OK");
  });
  player->runPass(store);
  vixo::setModalAnswerer({});
  ASSERT_TRUE(play->isFinished());
  EXPECT_EQ(boxProblems, std::vector<std::string>{});
  EXPECT_NE(store.protocolPath().find(L"-Observer_xxxxxxxxxxxxxxxx"), std::wstring::npos);
  std::vector<std::string> seen;
  for (const Met& m : met) {
    seen.push_back(m.what);
    EXPECT_TRUE(m.right()) << m;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"instructions", "instructions", "DSIS",
                                            "box Task finished"}));
  EXPECT_EQ(offScreen, std::vector<std::string>{});
  player.reset();
  settle(100);

  ResultsMonitor monitor(taskPath);
  ASSERT_TRUE(loopUntil([&] {
    const std::vector<PassHeader> passes = monitor.passes();
    return passes.size() == 1 && passes[0].finished;
  }));
  wxIcon clock;
  DlgResults dialog(nullptr, monitor, clock);
  dialog.Show();
  EXPECT_TRUE(waitOnScreen(&dialog));
  EXPECT_TRUE(screen.Contains(dialog.GetScreenRect()));
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    dialog.resultsNotebook->SetSelection(page);
    settle(200);
    EXPECT_EQ(columnsOutOfView(page ? dialog.resultList : dialog.passList),
              std::vector<std::string>{});
  }
  EXPECT_EQ(dialog.passList->GetTextValue(0, 1).ToStdWstring(), name);
  dialog.Hide();
}

// The request to send the archive, placed at a point by the screen's corner, with a long address
// and the archive of an observer with a long name: it lies on the screen with its buttons, shows
// the end of the path (the file's name) and has the whole path as its tooltip.
TEST_F(SmallDesktopTest, TheRequestToSendTheArchiveStaysOnTheScreen) {
  const std::wstring path = fromUtf8(folder / "task.vixo.results") + L"/vm-Observer " +
                            std::wstring(241, L'x') + L"-1.vixores";
  const std::wstring email = std::wstring(120, L'a') + L"@example.org";
  DlgSendArchive dialog(nullptr, email, path);
  vixo::placeDialogAt(&dialog, 790, 590);
  dialog.Show();
  EXPECT_TRUE(waitOnScreen(&dialog));
  EXPECT_EQ(offTheScreen(&dialog, ""), std::vector<std::string>{});
  EXPECT_EQ(dialog.archivePathText->GetValue().ToStdWstring(), path);
  EXPECT_EQ(dialog.archivePathText->GetToolTipText().ToStdWstring(), path);
  EXPECT_EQ(dialog.archivePathText->GetInsertionPoint(), dialog.archivePathText->GetLastPosition());
  EXPECT_EQ(dialog.addressLink->GetURL().ToStdWstring(), L"mailto:" + email);
  dialog.Hide();
}

// A pass of an observer with a name of 207 characters, stopped saving its progress at its second
// question, and the player started again: the box that offers to continue the pass lies on the
// screen with its three buttons and its whole text, and "Cancel" leaves the pass to continue.
TEST_F(SmallDesktopTest, TheQuestionAboutAnUnfinishedPassStaysOnTheScreen) {
  const std::wstring name = L"Observer " + std::wstring(198, L'y');
  ASSERT_EQ(name.size(), 207u);
  const std::wstring taskPath = fromUtf8(folder / "task.vixo");
  const Task task = dsisTask(clips, 3);
  {
    Pass pass = offlinePass(task, taskPath, name);
    ASSERT_TRUE(pass.play);
    auto& [player, play, store, port] = pass;
    int dialogs = 0;
    vixo::setModalAnswerer([&](wxDialog& d) {
      EXPECT_TRUE(waitOnScreen(&d));
      // The first question answered; the instructions of the second closed.
      if (++dialogs <= 3) {
        answerAsObserver(d);
      } else {
        expectBox("Test not finished",
                  [] { clickBoxButton("Test not finished", "Exit saving progress"); });
        d.Close();
      }
      endUnanswered(d, *player);
    });
    player->runPass(store);
    vixo::setModalAnswerer({});
    boxes.Stop();
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(play->answeredCount(), 1);
  }
  const PassHeader header = readPassHeaders(taskPath);
  ASSERT_TRUE(header.isValid());
  ASSERT_EQ(header.expert, name);

  std::vector<std::string> problems{"<not shown>"};
  std::vector<std::string> buttons;
  expectBox("Task opening", [&] {
    problems = boxOffTheScreen("Task opening", wxString(unfinishedPassText(header)));
    // As the X server has it, whatever kind of box it is.
    const wxRect screen = vixo::displayRect(0);
    for (const ScreenWindow& window : stackedWindows())
      if (window.title == "Task opening" && !screen.Contains(window.rect))
        problems.push_back("the box's window at " + std::to_string(window.rect.x) + "," +
                           std::to_string(window.rect.y) + " " + std::to_string(window.rect.width) +
                           "x" + std::to_string(window.rect.height));
    wxDialog* box = modalDialog("Task opening");
    if (!box) return pressKey(WXK_ESCAPE);  // another kind of box: Esc is its "Cancel"
    for (const char* label : {"Continue this pass", "Start from beginning", "Cancel"})
      if (buttonLabelled(box, label)) buttons.push_back(label);
    clickBoxButton("Task opening", "Cancel");
  });
  bool started = false;
  EXPECT_FALSE(playTaskFile(taskPath, [&] {
    started = true;
    return RunPlayers();
  }));
  boxes.Stop();
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(buttons,
            (std::vector<std::string>{"Continue this pass", "Start from beginning", "Cancel"}));
  EXPECT_FALSE(started);
  EXPECT_TRUE(readPassHeaders(taskPath).isValid());  // still there to continue
}

// A desktop whose bar reserves an edge of the screen, as GNOME's, XFCE's or LXDE's does
// (support/desktop.sh topbar: openbox with a dock window): the work area that openbox keeps
// windows in is given by VIXO_WORK_AREA ("x y width height").
class BarDesktopTest : public DesktopTest {
 protected:
  wxSize screenSize() const override { return vixo::displayRect(0).GetSize(); }
  void SetUp() override {
    const char* given = std::getenv("VIXO_WORK_AREA");
    ASSERT_TRUE(given) << "run under support/desktop.sh topbar";
    std::istringstream(given) >> workArea.x >> workArea.y >> workArea.width >> workArea.height;
    DesktopTest::SetUp();
    ASSERT_EQ(vixo::displayWorkArea(0), workArea);
  }
  wxRect workArea;
};

// The operator's panel on the observers' display, placed where the window manager lets it stand
// (out of the bar), clear of the link and its QR code, which a phone's reader reads from the
// screen; the program knows the work area while its full-screen window covers the display.
TEST_F(BarDesktopTest, ThePanelOutOfTheBarLeavesTheCodeReadable) {
  Task task = dsisTask(clips, 2);
  task.properties["network"] = Any::of(true);
  Pass pass = onlinePass(task);
  ASSERT_TRUE(pass.play);
  auto& [player, play, store, port] = pass;
  PromptLog prompts;
  prompts.answer = [](const vixo::Prompt& p) {
    return p.caption == "Test not finished" ? wxID_NO : wxID_OK;  // "Exit discarding progress"
  };
  std::vector<std::string> seen;
  std::string decoded;
  wxRect areaSeen;
  vixo::setModalAnswerer([&](wxDialog& d) {
    NetworkControlPanel* panel = shownPanel(d);
    if (!panel) return;
    areaSeen = vixo::displayWorkArea(0);
    // The panel with its title bar, as the window manager shows it, once it has placed it.
    const wxRect frame = frameOnScreen(panel->GetTitle().utf8_string());
    const auto where = [](const wxRect& r) { return " (" + ::testing::PrintToString(r) + ")"; };
    auto* screen = player->fullScreenWnd;
    const wxRect code = screen->firstImagePicture->GetScreenRect();
    const wxRect link = screen->linkPanel->GetScreenRect();
    if (!workArea.Contains(frame)) seen.push_back("the panel off the work area" + where(frame));
    if (frame.Intersects(code)) seen.push_back("the panel over the code" + where(code));
    if (frame.Intersects(link)) seen.push_back("the panel over the link" + where(link));
    // The bar stays above the full-screen window.
    if (!workArea.Contains(code)) seen.push_back("the code under the bar" + where(code));
    if (!workArea.Contains(link)) seen.push_back("the link under the bar" + where(link));
    const std::string shot = saveImage(
        grabScreen(vixo::displayRect(0)),
        "online-beside-a-bar-" + std::to_string(workArea.x) + "-" + std::to_string(workArea.y) +
            "-" + std::to_string(workArea.width) + "-" + std::to_string(workArea.height));
    int status = 0;
    decoded = runCommand("zbarimg --quiet --raw " + shellQuote(shot), status);
    panel->Close();
  });
  player->runPass(store);
  vixo::setModalAnswerer({});
  EXPECT_EQ(areaSeen, workArea);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(decoded, "http://127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(prompts.captions(), std::vector<wxString>{"Test not finished"});
  player.reset();
}

}  // namespace
